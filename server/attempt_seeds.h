#pragma once
// The seed the game gives an attempt of a challenge day, derived here again so that a recording
// whose seed was chosen by the player is refused.
#include <cstdint>
#include <string_view>

namespace mt::server {

// The game's own AttemptSeed.
std::uint32_t ExpectedAttemptSeed(std::string_view day, std::string_view playerId, std::uint32_t attempt);

}  // namespace mt::server
