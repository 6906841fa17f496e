// merge-trails-soak --seed N --events M [--minutes T] [--shrink SECONDS] [--style mixed|fingers|well] [--no-dev-keys]
// merge-trails-soak --replay FILE [--shrink SECONDS]: a script through the same checks, the first
// invariant it breaks (and the script shrunk to what still breaks it)
// The random player for as long as asked: every distinct fault it meets, each with its shrunk
// script to paste into merge-trails-sim, and the events it played a second.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/play/player.h"

namespace {
int Usage() {
    std::cerr << "usage: merge-trails-soak [--seed N] [--events M] [--minutes T] [--shrink SECONDS] [--style mixed|fingers|well] [--no-dev-keys]\n"
                 "       merge-trails-soak --replay FILE [--shrink SECONDS]\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    mt::play::PlayerOptions options;
    options.seed = 1;
    options.events = 1000000;
    options.isStoppingAtFirstFault = false;
    options.shrinkSeconds = 60;
    std::string replayFile;
    bool isShrinkAsked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "--no-dev-keys" && i + 1 >= argc) return Usage();
        const char* value = arg == "--no-dev-keys" ? "" : argv[++i];
        if (arg == "--no-dev-keys") {
            options.isUsingDeveloperKeys = false;
            continue;
        }
        if (arg == "--replay") {
            replayFile = value;
            continue;
        }
        if (arg == "--style") {
            const std::string style = value;
            if (style == "mixed") {
                options.style = mt::play::Style::Mixed;
            } else if (style == "fingers") {
                options.style = mt::play::Style::WildFingers;
            } else if (style == "well") {
                options.style = mt::play::Style::PlaysWell;
            } else {
                return Usage();
            }
            continue;
        }
        char* end = nullptr;
        const double number = std::strtod(value, &end);
        if (end == value || *end != '\0' || number < 0) return Usage();
        if (arg == "--seed") {
            options.seed = static_cast<std::uint32_t>(number);
        } else if (arg == "--events") {
            options.events = static_cast<long long>(number);
        } else if (arg == "--minutes") {
            options.seconds = number * 60;
        } else if (arg == "--shrink") {
            options.shrinkSeconds = number;
            isShrinkAsked = true;
        } else {
            return Usage();
        }
    }
    if (!replayFile.empty()) {
        // A script through the watcher: the first invariant it breaks.
        std::ifstream in(replayFile);
        if (!in) return Usage();
        std::vector<std::string> script;
        for (std::string line; std::getline(in, line);) script.push_back(line);
        const auto fault = mt::play::Replay(script);
        if (!fault) {
            std::cout << "no invariant broken\n";
            return 0;
        }
        std::cout << "line " << fault->line << ", frame " << fault->frame << ": " << fault->message << " ("
                  << fault->detail << ")\n";
        if (isShrinkAsked) {
            // And the script shrunk to what still breaks it (the first two lines, now and seed, stay).
            mt::play::Finding finding;
            finding.fault = *fault;
            finding.script = script;
            finding.shrunk = mt::play::Shrink(script, fault->message, options.shrinkSeconds, 2);
            finding.replayed = mt::play::Replay(finding.shrunk);
            std::cout << mt::play::Describe(finding, options.seed);
        }
        return 1;
    }
    options.progress = [](const std::string& line) { std::cerr << line << std::endl; };
    const mt::play::PlayReport report = mt::play::Play(options);
    const auto& seen = report.seen;
    std::cout << report.events << " events in " << report.sessions << " sessions, " << seen.frames << " frames, "
              << report.seconds << " s: " << static_cast<long long>(report.events / (report.seconds > 0 ? report.seconds : 1))
              << " events/s, " << static_cast<long long>(seen.frames / (report.seconds > 0 ? report.seconds : 1))
              << " frames/s\n"
              << "played: " << seen.turns << " turns, " << seen.stages << " stages, " << seen.levels << " levels, "
              << seen.dailyPlays << " daily challenges (" << seen.dailyEnds << " to the end), " << seen.relaunches << " relaunches, largest number "
              << seen.largestNumber << "\n";
    for (const std::string& line : report.refused) std::cout << "the simulator refused: " << line << "\n";
    std::cout << report.findings.size() << " distinct faults\n";
    for (const auto& finding : report.findings) std::cout << "\n" << mt::play::Describe(finding, options.seed);
    return report.findings.empty() && report.refused.empty() ? 0 : 1;
}
