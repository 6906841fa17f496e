// merge-trails-sim [--prefs FILE] [--levels FILE] [--daily FILE] [--editor]
//                  [--leaderboard URL [--name NAME]] < script
// merge-trails-sim --check-levels FILE
// merge-trails-sim --check-daily FILE
#include <cstring>
#include <iostream>
#include <string>

#include "frontends/headless/simulator.h"
#include "platform/online_leaderboard_service.h"

namespace {
int Usage() {
    std::cerr << "usage: merge-trails-sim [--prefs FILE] [--levels FILE] [--daily FILE] [--editor]\n"
                 "                        [--leaderboard URL [--name NAME]] < script\n"
                 "       merge-trails-sim --check-levels FILE\n"
                 "       merge-trails-sim --check-daily FILE\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    mt::SimulatorOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--check-levels") {
            const char* file = value();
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
    mt::Simulator sim(options);
    if (!sim.LoadDocuments(std::cerr)) return 2;
    return sim.Run(std::cin, std::cout, std::cerr);
}
