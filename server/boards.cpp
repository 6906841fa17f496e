// Board names, challenge days and the tie-breaking value of a score.
#include "server/boards.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace mt::server {

namespace {

using namespace std::chrono;

// Empty text is refused explicitly, because all_of is true for an empty range.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks neither characters nor overflow: ParseBoard calls AllDigits first and passes at most four
// digits.
int ToInt(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::optional<Board> ParseBoard(std::string_view name) {
    if (name == "level") return Board{std::string(name)};
    constexpr std::string_view prefix = "daily-";
    // The length must be exactly 16, which keeps the fixed positions read below inside the text.
    if (name.size() != prefix.size() + 10 || name.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string_view date = name.substr(prefix.size());
    if (date[4] != '-' || date[7] != '-') return std::nullopt;
    const auto y = date.substr(0, 4), m = date.substr(5, 2), d = date.substr(8, 2);
    if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return std::nullopt;
    const year_month_day ymd{year{ToInt(y)}, month{static_cast<unsigned>(ToInt(m))},
                             day{static_cast<unsigned>(ToInt(d))}};
    // Refuses dates of the right shape that no calendar has, such as 2026-02-30.
    if (!ymd.ok()) return std::nullopt;
    const UtcMillis midnight = static_cast<UtcMillis>(sys_days{ymd}.time_since_epoch().count()) * kMillisPerDay;
    if (midnight < kBeginDailyDate) return std::nullopt;
    Board board{std::string(name), true};
    board.dayBegins = midnight + kDailyTurn;
    board.dayEnds = board.dayBegins + kMillisPerDay;
    return board;
}

int ChallengeDayCounter(UtcMillis now) {
    const std::int64_t since = now - kDailyTurn - kBeginDailyDate;
    // Floor division: before day 0's turn the counter is negative.
    std::int64_t days = since / kMillisPerDay;
    // Division cuts toward zero: one millisecond before day 0's turn, `since` is -1 and `days` 0,
    // so the step down gives -1.
    if (since % kMillisPerDay < 0) --days;
    return static_cast<int>(days);
}

std::string DailyBoardName(int dayCounter) {
    // Counter 1 is day 18,288 since 1970, which gives "daily-2020-01-27".
    const sys_days date{days{kBeginDailyDate / kMillisPerDay + dayCounter}};
    const year_month_day ymd{date};
    char text[32];
    std::snprintf(text, sizeof text, "daily-%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

std::uint64_t SortValue(const Board& board, std::int64_t score, UtcMillis receivedAt) {
    const UtcMillis epoch = board.isDaily ? board.dayBegins : kBeginDailyDate;
    const std::int64_t tick = board.isDaily ? kDailyTick : kLevelTick;
    // The clamp keeps the subtraction below from going under zero and the ticks from spilling into
    // the score's bits. Receipts past the window share its last tick.
    const std::int64_t ticks =
        std::clamp<std::int64_t>((receivedAt - epoch) / tick, 0, static_cast<std::int64_t>(kTieSpan) - 1);
    const std::uint64_t clampedScore = static_cast<std::uint64_t>(std::clamp<std::int64_t>(score, 0, kMaxScore));
    // Score 5 at tick 0 gives 5 * 8,388,608 + 8,388,607 = 50,331,647; one tick later it gives
    // 50,331,646. Both shift back to 5.
    return clampedScore * kTieSpan + (kTieSpan - 1 - static_cast<std::uint64_t>(ticks));
}

std::int64_t ScoreOfValue(std::uint64_t value) { return static_cast<std::int64_t>(value >> kTieBits); }

}  // namespace mt::server
