// merge-trails-replay: reads one recording on stdin, replays it headless from its start and
// prints one JSON line: {"ok", "reason", "day", "seed", "playerId", "attempt", "dailyScore"}.
// The leaderboard server runs it in a process of its own, under a CPU and a memory limit, and
// trusts nothing else it does: any other output, a crash or a non-zero exit refuses the score.
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "replay/replay.h"

int main() {
    std::ios::sync_with_stdio(false);
    const std::string recording{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    nlohmann::json verdict;
    try {
        const mt::ReplayResult result = mt::ReplayRecording(recording);
        verdict = {{"ok", result.ok},
                   {"reason", result.reason},
                   {"day", result.day},
                   {"seed", result.seed},
                   {"playerId", result.playerId},
                   {"attempt", result.attempt},
                   {"dailyScore", result.dailyScore}};
    } catch (const std::exception& e) {
        verdict = {{"ok", false}, {"reason", std::string("the replay failed: ") + e.what()}};
    }
    // Invalid UTF-8 in a recorded id or reason is replaced, never a reason to fail.
    std::cout << verdict.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    std::cout.flush();
    return std::cout ? 0 : 1;
}
