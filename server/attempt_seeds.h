#pragma once
// The seed the game gives an attempt of a challenge day, derived here again so that a recording
// whose seed was chosen by the player is refused.
#include <cstdint>
#include <string_view>

namespace mt::server {

// The game's own AttemptSeed when the server is built with the replay core. A server built
// without it (no replay core in this build) uses a stand-in of the same shape, so it and its
// tests still run; such a server has no real replayer either.
std::uint32_t ExpectedAttemptSeed(std::string_view day, std::string_view playerId, std::uint32_t attempt);

// Whether this build has the game's replay core (and so the real seeds).
bool HasReplayCore();

}  // namespace mt::server
