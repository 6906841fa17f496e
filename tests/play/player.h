#pragma once
// The random player: a seeded player that plays the whole game through the simulator's script
// language, one session after another on the same store, and stops at (or, for the soak, notes
// and goes past) every broken invariant, with the session's script shrunk to what still breaks
// it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/play/watcher.h"

namespace mt::play {

// How the player plays. Mixed: everything, weighted toward what makes sense on the screen,
// and now and then a session of good play. WildFingers: on the play screen mostly raw touches
// (several a frame, second fingers, cancels, off the board). PlaysWell: every session a fresh
// level from 6 to 20, legal paths along the move search's hint or longer, until it is over.
enum class Style { Mixed, WildFingers, PlaysWell };

struct PlayerOptions {
    std::uint32_t seed = 1;
    Style style = Style::Mixed;
    // The developer keys K (complete the level) and R (award coins), as the simulator offers
    // them; without them only what a player's phone can do.
    bool isUsingDeveloperKeys = true;
    long long events = 10000;      // events to play, over all sessions
    double seconds = 0;            // also stop after this long (0: no limit)
    bool isStoppingAtFirstFault = true;
    double shrinkSeconds = 20;     // the time each fault's shrinking may take
    // Told about every fault as it is found (before shrinking) and every so often how far the
    // player is; may be empty.
    std::function<void(const std::string&)> progress;
};

struct Finding {
    Fault fault;                      // as the player met it
    int session = 0;
    std::vector<std::string> script;  // the session, up to the line that broke
    std::vector<std::string> shrunk;  // the smallest script found that breaks the same way
    std::optional<Fault> replayed;    // how a fresh simulator replaying `shrunk` breaks
    int times = 1;                    // how often the player met this fault
    bool IsReproduced() const { return replayed && replayed->message == fault.message; }
};

struct PlayReport {
    long long events = 0;
    long long sessions = 0;
    double seconds = 0;
    Coverage seen;                      // over all sessions
    std::vector<Finding> findings;      // one per distinct fault, in the order found
    std::vector<std::string> refused;   // lines the simulator refused (faults of the player)
};

PlayReport Play(const PlayerOptions& options);

// The finding as a developer reads it: seed and session (when the player met it), fault, frame,
// and the shrunk script to replay.
std::string Describe(const Finding& finding, std::uint32_t seed);

// Deletes lines of `script` (chunks first, then single lines) while a fresh simulator replaying
// it still breaks with `message`, for at most `seconds`. The first `pinned` lines stay.
std::vector<std::string> Shrink(std::vector<std::string> script, const std::string& message, double seconds,
                                std::size_t pinned);

}  // namespace mt::play
