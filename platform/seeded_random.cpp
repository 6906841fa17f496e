#include "platform/seeded_random.h"

namespace mt {

int SeededRandom::Range(int lower, int upperExclusive) {
    if (upperExclusive <= lower) return lower;
    // The span fits in 32 bits unsigned: at most 2^32 - 1 for [INT_MIN, INT_MAX).
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(upperExclusive) -
                                                 static_cast<std::int64_t>(lower));
    // Draws below 2^32 mod span are rejected: the 2^32 - (2^32 mod span) draws left are a
    // whole number of copies of [0, span), so every offset is equally likely. In 32-bit
    // arithmetic (0 - span) % span equals 2^32 mod span.
    const std::uint32_t rejectBelow = static_cast<std::uint32_t>(0u - span) % span;
    std::uint32_t draw = NextRaw();
    while (draw < rejectBelow) draw = NextRaw();
    return static_cast<int>(static_cast<std::int64_t>(lower) + (draw % span));
}

float SeededRandom::Value() {
    // The top 24 bits: a float holds every multiple of 2^-24 below 1 exactly.
    return static_cast<float>(NextRaw() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace mt
