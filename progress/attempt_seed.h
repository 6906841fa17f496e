#pragma once
// The seed of an attempt's random source, derived from what names the attempt, so the
// leaderboard server can derive the same seed from a recording.
#include <cstdint>
#include <string>
#include <string_view>

namespace mt {

// A device's own player id, before the game has an online one, starts with this.
inline constexpr std::string_view kLocalPlayerPrefix = "local-";

// The seed of an attempt's random source. dayOrLevel: "YYYY-MM-DD" for a daily challenge's day,
// "level-N" for level N. The same on every platform (a fixed hash, no std::hash).
std::uint32_t AttemptSeed(std::string_view dayOrLevel, std::string_view playerId, std::uint32_t attempt);

// The name of level N's attempts: "level-N".
std::string LevelAttemptName(int levelNumber);
// The day a daily challenge belongs to, "YYYY-MM-DD": a challenge runs from 07:00 UTC to 07:00
// UTC the next day and is named by the date it starts on.
std::string DailyAttemptName(std::int64_t utcMillis);

}  // namespace mt
