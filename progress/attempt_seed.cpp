#include "progress/attempt_seed.h"


#include "platform/utc_time.h"

namespace mt {

namespace {

// 32-bit FNV-1a over the bytes.
constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

std::uint32_t Mix(std::uint32_t hash, unsigned char byte) { return (hash ^ byte) * kFnvPrime; }

std::uint32_t MixText(std::uint32_t hash, std::string_view text) {
    for (const char c : text) hash = Mix(hash, static_cast<unsigned char>(c));
    // A separator no name holds, so ("ab", "c") and ("a", "bc") differ.
    return Mix(hash, 0);
}

}  // namespace

std::uint32_t AttemptSeed(std::string_view dayOrLevel, std::string_view playerId, std::uint32_t attempt) {
    std::uint32_t h = MixText(kFnvOffset, dayOrLevel);
    h = MixText(h, playerId);
    for (int shift = 0; shift < 32; shift += 8) h = Mix(h, static_cast<unsigned char>((attempt >> shift) & 0xFFu));
    // Murmur3's finaliser: every input bit reaches every output bit.
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

std::string LevelAttemptName(int levelNumber) { return "level-" + std::to_string(levelNumber); }

std::string DailyAttemptName(std::int64_t utcMillis) {
    const UtcDateTime t = ToUtc(utcMillis - 7 * 3'600'000LL);
    // Written by hand: the web build carries no printf.
    auto two = [](int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); };
    std::string year = std::to_string(t.year);
    if (t.year >= 0 && year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + "-" + two(t.month) + "-" + two(t.day);
}

}  // namespace mt
