// merge-trails-sim [--prefs FILE] [--levels FILE] [--daily FILE] [--editor]
//                  [--leaderboard URL [--name NAME]] < script
// merge-trails-sim --check-levels FILE
// merge-trails-sim --check-daily FILE
// merge-trails-sim --replay FILE [--script]
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "frontends/headless/simulator.h"
#include "platform/online_leaderboard_service.h"
#include "replay/replay.h"

namespace {
// Returns the exit status, so a caller can print the help and leave in one statement.
int Usage() {
    std::cerr << "usage: merge-trails-sim [--prefs FILE] [--levels FILE] [--daily FILE] [--editor]\n"
                 "                        [--leaderboard URL [--name NAME]] < script\n"
                 "       merge-trails-sim --check-levels FILE\n"
                 "       merge-trails-sim --check-daily FILE\n"
                 "       merge-trails-sim --replay FILE [--script]\n";
    return 2;
}

// Plays a recording headless and prints the state line at its end; with --script prints it as
// a script instead. A recording this build cannot play is refused with its reason, status 2.
int ReplayCommand(const char* file, bool isScript) {
    // Binary mode hands the recording over byte for byte, with no line-ending translation on
    // Windows.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << file << ": cannot read the file\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (isScript) {
        std::string script, reason;
        // The script is printed only after the whole conversion succeeds, so a refused recording
        // leaves standard output empty.
        if (!mt::RecordingToScript(text.str(), "replayed-recording.txt", script, reason)) {
            std::cerr << file << ": " << reason << "\n";
            return 2;
        }
        std::cout << script;
        return 0;
    }
    const mt::ReplayResult result = mt::ReplayRecording(text.str());
    if (!result.ok) {
        std::cerr << file << ": " << result.reason << "\n";
        return 2;
    }
    std::cout << result.stateJson << "\n";
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    // Has to come before any input or output on the standard streams; from here on, C stdio calls
    // on them could appear out of order.
    std::ios::sync_with_stdio(false);
    mt::SimulatorOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i onto the value, so the loop's own ++i then steps past it: with "--prefs a
        // --editor", i goes from 1 to 2, then 3. Gives null when nothing follows. A value that
        // itself starts with dashes is still taken as the value.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--replay") {
            const char* file = value();
            if (!file) return Usage();
            const bool isScript = i + 1 < argc && std::strcmp(argv[i + 1], "--script") == 0;
            // Nothing may follow the recording but --script. For "--replay a --script", argc is 4
            // and i is 2, so 2 + 1 + 1 matches; without --script it is 2 + 1 + 0 against 3.
            if (i + 1 + (isScript ? 1 : 0) != argc) return Usage();
            return ReplayCommand(file, isScript);
        } else if (arg == "--check-levels") {
            const char* file = value();
            // The file has to be the last argument. Options given before it are parsed but have no
            // effect, since this mode returns without building a simulator.
            if (!file || i + 1 != argc) return Usage();
            return mt::CheckLevelsCommand(file, std::cout, std::cerr);
        } else if (arg == "--check-daily") {
            const char* file = value();
            if (!file || i + 1 != argc) return Usage();
            return mt::CheckDailyCommand(file, std::cout, std::cerr);
        } else if (arg == "--prefs") {
            const char* v = value();
            if (!v) return Usage();
            options.prefsFile = v;
        } else if (arg == "--levels") {
            const char* v = value();
            if (!v) return Usage();
            options.levelsFile = v;
        } else if (arg == "--daily") {
            const char* v = value();
            if (!v) return Usage();
            options.dailyFile = v;
        } else if (arg == "--leaderboard") {
            const char* v = value();
            // An address from which no origin can be taken is refused here, before the simulator
            // starts.
            if (!v || mt::OnlineLeaderboardService::OriginOf(v).empty()) return Usage();
            options.leaderboardUrl = v;
        } else if (arg == "--name") {
            const char* v = value();
            if (!v || !*v) return Usage();
            options.playerName = v;
        } else if (arg == "--editor") {
            options.isEditor = true;
        } else {
            return Usage();
        }
    }
    // Reached only once every argument has been accepted; an option given twice keeps its last
    // value.
    mt::Simulator sim(options);
    // Loading comes first, so a failure ends with status 2 before main hands standard input to the
    // simulator.
    if (!sim.LoadDocuments(std::cerr)) return 2;
    return sim.Run(std::cin, std::cout, std::cerr);
}
