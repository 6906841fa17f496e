/*
 * Forwards to the game's own AttemptSeed, so server and game derive a seed identically.
 */
#include "server/attempt_seeds.h"

#include "progress/attempt_seed.h"

namespace mt::server {

std::uint32_t ExpectedAttemptSeed(std::string_view day, std::string_view playerId, std::uint32_t attempt) {
    return mt::AttemptSeed(day, playerId, attempt);
}

}  // namespace mt::server
