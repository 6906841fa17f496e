#pragma once
// Replaying a daily attempt's recording in a child process of its own: the replayer executable
// (merge-trails-replay) reads the recording on its stdin and prints one JSON line, under a CPU
// limit, an address-space limit and a wall-clock deadline. A replayer that crashes, exits
// with an error, hits a limit or runs out of time is a refused recording, never the server's
// trouble; only a replayer that cannot be started at all is (the server's own set-up).
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace mt::server {

struct ReplayLimits {
    int cpuSeconds = 3;                        // RLIMIT_CPU: SIGXCPU after it, SIGKILL a second later
    std::uint64_t memoryBytes = 512ULL << 20;  // RLIMIT_AS
    // Wall clock, from the start to the verdict: under the game's 5 s wait for an answer.
    std::chrono::milliseconds timeout{4000};
};

// What the replayer printed about a recording.
struct ReplayVerdict {
    bool ok = false;
    std::string reason;
    std::string day;
    std::uint32_t seed = 0;
    std::string playerId;
    std::uint32_t attempt = 0;
    std::int64_t dailyScore = -1;
};

struct ReplayRun {
    enum class Outcome {
        kVerdict,     // the replayer ran and printed a verdict (which may still refuse)
        kRefused,     // it crashed, failed, hit a limit, ran out of time or printed nonsense
        kUnavailable  // it could not be started (no such executable, no processes left)
    };
    Outcome outcome = Outcome::kUnavailable;
    ReplayVerdict verdict;  // kVerdict
    std::string problem;    // kRefused, kUnavailable: one line, naming nothing of the host
};

// Runs `replayer` on `recording` and waits for its verdict; nothing of it is left running when
// this returns. The caller ignores SIGPIPE (a replayer may stop reading early).
ReplayRun RunReplayer(const std::string& replayer, std::string_view recording, const ReplayLimits& limits);

// The verdict line: {"ok", "reason", "day", "seed", "playerId", "attempt", "dailyScore"}.
std::optional<ReplayVerdict> ParseVerdict(std::string_view line);

// At most `count` replays at once; the others are turned away (never queued).
class ReplaySlots {
public:
    explicit ReplaySlots(int count) : free(count) {}
    bool TryTake() {
        std::lock_guard lock(mutex);
        if (free <= 0) return false;
        --free;
        return true;
    }
    void Give() {
        std::lock_guard lock(mutex);
        ++free;
    }

private:
    std::mutex mutex;
    int free;
};

}  // namespace mt::server
