#pragma once
// The boards: "level" (all time) and one per challenge day, "daily-YYYY-MM-DD"; when a day's
// board takes scores and when it goes; and the value a score is kept under in its sorted set.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/clock.h"

namespace mt::server {

inline constexpr std::int64_t kMillisPerHour = 3'600'000;
inline constexpr std::int64_t kMillisPerDay = 24 * kMillisPerHour;
// Day 0 of the game's day counter: 26 January 2020, 00:00 UTC; a challenge day turns at 07:00 UTC.
inline constexpr UtcMillis kBeginDailyDate = 18'287LL * kMillisPerDay;
inline constexpr std::int64_t kDailyTurn = 7 * kMillisPerHour;
// A day's board still takes scores this long after the day ends (a score made offline just
// before the turn), and is kept this long after the day ends.
inline constexpr std::int64_t kLateSubmission = kMillisPerHour;
inline constexpr std::int64_t kDailyBoardKept = 7 * kMillisPerDay;

inline constexpr std::int64_t kMaxScore = 1'000'000'000;

struct Board {
    std::string name;      // "level" or "daily-2026-12-25"
    bool isDaily = false;
    UtcMillis dayBegins = 0;  // daily: 07:00 UTC of its date
    UtcMillis dayEnds = 0;    // daily: 07:00 UTC of the next date

    // daily: the instant Redis forgets the board; 0 for the level board (kept for ever).
    UtcMillis ExpiresAt() const { return isDaily ? dayEnds + kDailyBoardKept : 0; }
    // Whether a score may still be sent at `now` (daily: until an hour after its day ends).
    bool IsClosedAt(UtcMillis now) const { return isDaily && now > dayEnds + kLateSubmission; }
    bool HasBegunAt(UtcMillis now) const { return !isDaily || now >= dayBegins; }
};

// "level", or "daily-" and a real calendar date on or after day 0; anything else is no board.
std::optional<Board> ParseBoard(std::string_view name);

// The game's day counter at `now` (the same count as the daily challenge's) and its board name:
// the date `kBeginDailyDate` + counter days.
int ChallengeDayCounter(UtcMillis now);
std::string DailyBoardName(int dayCounter);

// A board's sorted-set value: the score in the high bits, and in the low kTieBits the ticks
// before the end of the board's tie window, so that of two equal scores the one received first
// sorts higher. Every value stays below 2^53 and so exact in Redis's doubles.
inline constexpr int kTieBits = 23;
inline constexpr std::uint64_t kTieSpan = 1ULL << kTieBits;
// A daily board takes scores for 25 hours: 16 ms ticks fill 5,625,000 of the 8,388,608.
inline constexpr std::int64_t kDailyTick = 16;
// The level board counts 5-minute ticks from day 0 (they last until 2099).
inline constexpr std::int64_t kLevelTick = 5 * 60'000;

std::uint64_t SortValue(const Board& board, std::int64_t score, UtcMillis receivedAt);
std::int64_t ScoreOfValue(std::uint64_t value);

}  // namespace mt::server
