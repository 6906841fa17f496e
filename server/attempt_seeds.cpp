#include "server/attempt_seeds.h"

#ifndef MT_SERVER_HAS_REPLAY
#define MT_SERVER_HAS_REPLAY 0
#endif

#if MT_SERVER_HAS_REPLAY
#include "progress/attempt_seed.h"
#endif

namespace mt::server {

std::uint32_t ExpectedAttemptSeed(std::string_view day, std::string_view playerId, std::uint32_t attempt) {
#if MT_SERVER_HAS_REPLAY
    return mt::AttemptSeed(day, playerId, attempt);
#else
    // 32-bit FNV-1a over the three, each ended by a zero byte.
    std::uint32_t hash = 2166136261u;
    const auto mix = [&](std::string_view text) {
        for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        hash = (hash ^ 0u) * 16777619u;
    };
    mix(day);
    mix(playerId);
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((attempt >> shift) & 0xFFu)) * 16777619u;
    return hash;
#endif
}

bool HasReplayCore() { return MT_SERVER_HAS_REPLAY != 0; }

}  // namespace mt::server
