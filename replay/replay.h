#pragma once
// Playing a recording (see replay/recorder.h) again, headless: the game's core on the same
// services the headless game uses (a store in memory, recorded sounds and scores, a clock driven
// by game time), no window, no sound device, no network.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mt {

struct ReplayResult {
    bool ok = false;          // false: malformed, or made by another build / format: `reason` says why
    std::string reason;       // one line
    std::uint32_t seed = 0;   // as recorded
    std::string day;          // "YYYY-MM-DD" when the attempt is a daily challenge's, else ""
    int levelNumber = 0;      // the level when it is a level's attempt
    std::string playerId;     // as recorded
    std::uint32_t attempt = 0;
    int dailyScore = -1;      // the best score the replayed game reported to the day's daily board; -1: none
    std::vector<std::pair<int, std::string>> reports;  // every [score, leaderboard id] the game reported, in order
    std::string stateJson;    // the simulator's `state` line at the end of the replay
};

// Plays a whole recording (every segment of its chain) headless from its start.
ReplayResult ReplayRecording(std::string_view recording);

// The recording as a script for the headless game: run, it plays the same game and records the
// identical recording again into `recordFile` (its `record` … `stop` around the play). Nothing
// when the text is not a recording this build reads; `reason` then says why.
bool RecordingToScript(std::string_view recording, const std::string& recordFile, std::string& script,
                       std::string& reason);

// The most frames a recording may run (some 46 hours at 60 frames a second).
inline constexpr long long kMaxReplayFrames = 10'000'000;

}  // namespace mt
