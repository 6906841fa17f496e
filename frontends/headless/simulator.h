#pragma once
// merge-trails-sim: the real game, headless, driven frame by frame at 60 frames a second by a
// script (one command a line). Level designers try levels with it, bug reports replay games
// with it, tests and bots play through it.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mt {

class Engine;
class Game;
class PrefStore;

struct SimulatorOptions {
    std::optional<std::string> prefsFile;  // the store is this SQLite file; else in memory
    std::optional<std::string> levelsFile;
    std::optional<std::string> dailyFile;
    bool isEditor = false;
    // The leaderboard server to report to and read from; none keeps the local boards.
    std::optional<std::string> leaderboardUrl;
    std::optional<std::string> playerName;  // the name to go by there
};

class Simulator {
public:
    explicit Simulator(SimulatorOptions options);
    ~Simulator();

    // Checks the level documents given on the command line. On a fault, writes
    // "FILE:LINE: reason" lines to `err` and returns false.
    bool LoadDocuments(std::ostream& err);

    // Runs a whole script. Returns the exit status: 0 at the end of the script or when the game
    // quits by itself, 2 on a bad line (after writing "line N: reason" to `err`).
    int Run(std::istream& script, std::ostream& out, std::ostream& err);

    // One command; `lineNumber` is for messages. Returns false when the run must stop, with
    // `exitStatus` set.
    bool Execute(const std::string& line, int lineNumber, std::ostream& out, std::ostream& err);
    int ExitStatus() const { return exitStatus_; }

    // The state line, as `state` prints it.
    std::string StateJson();
    std::string PrefsJson();
    // The `online` line: the leaderboard server's origin, whether the player has been given
    // one, the name and the number of scores not yet accepted (never the id or the token),
    // once every request has its answer (at most a few seconds).
    std::string OnlineJson();

    // For tools and tests in the same process. The game is nullptr before `start`; the engine
    // and the store are rebuilt by `relaunch` (ask again afterwards).
    Game* GetGame() const;
    Engine& GetEngine() const;
    PrefStore& Prefs() const;
    // Called after every engine frame the simulator runs.
    void SetFrameObserver(std::function<void()> observer);
    // Called with every developer log line as it is written (the lines still reach `state`).
    void SetLogObserver(std::function<void(const std::string&)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int exitStatus_ = 0;
};

// `merge-trails-sim --check-levels FILE`: prints one line per level, or the faults; returns the
// exit status (0, or 2 on a fault).
int CheckLevelsCommand(const std::string& file, std::ostream& out, std::ostream& err);

// `merge-trails-sim --check-daily FILE`: the same for a daily-challenge document, by its rules
// (header fields not read, at least ten levels, of which the game plays the first ten).
int CheckDailyCommand(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace mt
