#pragma once
// What the server tests send as a daily attempt's recording, and what their stand-in replayer
// (fake_replayer.cpp) reads from it: the verdict to print, or a way to misbehave. The real
// replayer plays the game; the server treats both the same way.
#include <cstdint>
#include <sstream>
#include <string>

namespace mt::server::testing {

struct FakeRecording {
    std::string day;       // "2026-12-25"
    std::string playerId;  // as the server gave it
    std::uint32_t attempt = 1;
    std::uint32_t seed = 0;  // the server's seed of (day, playerId, attempt) unless set otherwise
    long long dailyScore = -1;
    // "" (the verdict), "refuse" (not a recording it can play), "crash", "exit" (status 3 after
    // the verdict), "garbage" (no JSON), "hang", "spin" (CPU), "allocate" (memory), "slow" (1 s,
    // then the verdict).
    std::string act;
    std::string reason;   // "refuse": the reason it gives ("made by another build" unless set)
    std::string pidFile;  // where it writes its pid, when set
    std::string padding;  // filler, to make it large

    std::string Text() const {
        std::ostringstream out;
        out << "fake-recording 1\nday " << day << "\nplayer " << playerId << "\nattempt " << attempt << "\nseed "
            << seed << "\nscore " << dailyScore << "\n";
        if (!act.empty()) out << "act " << act << "\n";
        if (!reason.empty()) out << "reason " << reason << "\n";
        if (!pidFile.empty()) out << "pidfile " << pidFile << "\n";
        if (!padding.empty()) out << "pad " << padding << "\n";
        return out.str();
    }
};

}  // namespace mt::server::testing
