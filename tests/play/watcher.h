#pragma once
// The watcher: runs simulator script lines through an in-process merge-trails-sim and checks,
// after every frame, what a player relies on (the board holds block numbers, coins never go
// below zero, paths are chains of neighbours, points come only from merges, stages, undo and
// resets, nothing in the game fails, no screen is left without a way forward, and a relaunch
// brings back what the store held).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bootstrap/game_snapshot.h"
#include "frontends/headless/simulator.h"

namespace mt {
class MainScript;
}

namespace mt::play {

// A broken invariant. `message` is short and the same every time this invariant breaks (faults
// are told apart and grouped by it); `detail` says what was seen.
struct Fault {
    std::string message;
    std::string detail;
    long long frame = 0;  // frames run in the session when it broke
    int line = 0;         // the script line (from 1) that was running
};

// What a session did, for the player's coverage figures.
struct Coverage {
    long long frames = 0;
    long long turns = 0;         // resolutions that ran to their end
    long long stages = 0;        // stages completed
    long long levels = 0;        // levels completed (a new board after a last stage)
    long long dailyPlays = 0;    // daily challenges started
    long long dailyEnds = 0;     // daily challenges played until nothing could be drawn
    long long relaunches = 0;
    int largestNumber = 0;       // on any board in play
};

class Watcher {
public:
    Watcher();
    ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Runs one script line. False when the session is over: the game quit by itself, the
    // simulator refused the line (see RefusedLine) or an invariant broke (see Broken).
    bool Run(const std::string& line);

    const std::optional<Fault>& Broken() const { return fault_; }
    bool HasQuit() const { return hasQuit_; }
    const std::string& RefusedLine() const { return refused_; }
    int Lines() const { return lineNumber_; }
    const Coverage& Seen() const { return coverage_; }

    Simulator& Sim() { return sim_; }
    // The controller of the running game, or nullptr before `start`.
    MainScript* Main() const;

private:
    struct Snapshot;
    void OnFrame();
    void CheckFrame(MainScript& main);
    void OnLogLine(const std::string& line);
    void Fail(std::string message, std::string detail);
    void FailCell(const std::string& board, std::size_t cell, int shown, int stored);
    void CheckBoard(const GameSnapshot& shown);
    void CheckPaths();
    void CheckScore(const Snapshot& before, const Snapshot& now);
    void CheckProgress(const Snapshot& before, const Snapshot& now);
    void CheckRestore();
    void CheckHint(const Snapshot& before, const Snapshot& now);
    void BeginLaunch();

    Simulator sim_;
    std::ostringstream out_, err_;
    std::optional<Fault> fault_;
    bool hasQuit_ = false;
    std::string refused_;
    int lineNumber_ = 0;
    bool isCheckingFrame_ = false;
    Coverage coverage_;

    std::unique_ptr<Snapshot> last_;  // the end of the previous frame; none right after a launch
    long long transitionFrames_ = 0;
    long long playAskedFrames_ = -1;  // frames since play was asked for at home; -1: not asked
    long long resolutionFrames_ = 0;
    // The merge cells on the paths of the resolution that runs, and the frames in which the
    // score rose since it began.
    int resolutionMerges_ = 0;
    int resolutionRises_ = 0;

    // The restore check after a launch: what the store held, and what happened since that
    // lets the game change it legitimately before it is home.
    struct Launch {
        std::map<std::string, int> store;
        std::int64_t utcMillis = 0;
        bool isLevelChanged = false;  // K: the level was completed
        bool isCoinsChanged = false;  // R: coins were awarded
    };
    std::optional<Launch> launch_;
};

// The first fault a fresh simulator meets when it runs `script` (nothing when none, when the
// game quits or when the script has a line the simulator refuses before a fault).
std::optional<Fault> Replay(const std::vector<std::string>& script);

}  // namespace mt::play
