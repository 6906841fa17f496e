// Board names, challenge days (checked against the game's own day counter), the tie-breaking
// sort value and player names, without Redis.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/utc_time.h"
#include "server/boards.h"
#include "server/clock.h"
#include "server/players.h"
#include "tests/support/game_fixture.h"

namespace mt::server {
namespace {

// value() throws when the text does not parse, so a mistyped time fails its test instead of
// passing as some other instant.
UtcMillis UtcOf(const char* iso) { return ParseIsoUtc(iso).value(); }

class ChallengeDays : public mt::testing::GameFixture {};

TEST_F(ChallengeDays, TheBoardOfAnInstantIsTheGamesDayCounterAsADate) {
    LoadGame();
    Step();
    const DailyChallenge& dc = game->Daily();
    // The instants sit on both sides of 07:00 UTC, where one challenge day gives way to the next,
    // and include a leap day and the turn of a year.
    for (const char* iso : {"2020-01-26T07:00:00Z", "2020-01-27T06:59:59Z", "2020-01-27T07:00:00Z",
                            "2024-02-29T12:00:00Z", "2026-12-25T06:59:59.999Z", "2026-12-25T07:00:00Z",
                            "2026-12-31T23:59:59Z", "2027-01-01T06:30:00Z", "2031-06-15T07:00:00.001Z"}) {
        const UtcMillis now = UtcOf(iso);
        const int counter = ChallengeDayCounter(now);
        EXPECT_EQ(counter, dc.DayCounter(now)) << iso;
        const auto board = ParseBoard(DailyBoardName(counter));
        ASSERT_TRUE(board) << iso;
        // A day includes its first instant and excludes its last, so that at 07:00:00 exactly only
        // the new day holds.
        EXPECT_LE(board->dayBegins, now) << iso;
        EXPECT_LT(now, board->dayEnds) << iso;
        EXPECT_TRUE(board->HasBegunAt(now));
        EXPECT_FALSE(board->IsClosedAt(now));
    }
    // At 06:30 on New Year's Day the day begun on 31 December is still running, so the board
    // carries the old year's date.
    EXPECT_EQ(DailyBoardName(ChallengeDayCounter(UtcOf("2027-01-01T06:30:00Z"))), "daily-2026-12-31");
    EXPECT_EQ(DailyBoardName(0), "daily-2020-01-26");
}

TEST(Boards, NamesAndTheirDays) {
    EXPECT_FALSE(ParseBoard("level")->isDaily);
    const auto day = ParseBoard("daily-2024-02-29");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->dayBegins, UtcOf("2024-02-29T07:00:00Z"));
    EXPECT_EQ(day->dayEnds, UtcOf("2024-03-01T07:00:00Z"));
    EXPECT_EQ(day->ExpiresAt(), UtcOf("2024-03-08T07:00:00Z"));
    // The late hour includes its last instant: 08:00:00.000 is still open and one millisecond
    // later is closed.
    EXPECT_FALSE(day->IsClosedAt(UtcOf("2024-03-01T08:00:00Z")));
    EXPECT_TRUE(day->IsClosedAt(UtcOf("2024-03-01T08:00:00.001Z")));
    // 2020-01-25 is the day before counter 0. "+024" has the right length but a sign in the year,
    // which a lenient number parser would accept.
    for (const char* bad : {"", "Level", "level ", "daily-2023-02-29", "daily-2024-00-10", "daily-2024-1-10",
                            "daily-2024-01-1x", "daily-20240110", "daily-2020-01-25", "daily-+024-01-10",
                            "daily-2024-01-10-", "weekly-2024-01-10"}) {
        EXPECT_FALSE(ParseBoard(bad)) << bad;
    }
}

TEST(Boards, TheSortValueRanksScoresThenTheEarlierAndStaysExact) {
    // Redis keeps sorted-set scores as doubles, which hold every whole number up to 2^53 exactly.
    // A larger sort value could be rounded and lose its last ticks.
    constexpr std::uint64_t kExact = 1ULL << 53;
    for (const char* name : {"level", "daily-2026-12-25"}) {
        const Board board = *ParseBoard(name);
        // The first and last times a score can carry here: for a day, its beginning and the end of
        // the late hour; for the level board, a span up to 2099. They give the largest and
        // smallest value for a score.
        const UtcMillis first = board.isDaily ? board.dayBegins : kBeginDailyDate;
        const UtcMillis last = board.isDaily ? board.dayEnds + kLateSubmission : UtcOf("2099-01-01T00:00:00Z");
        const std::int64_t tick = board.isDaily ? kDailyTick : kLevelTick;
        for (const std::int64_t score : {std::int64_t{0}, std::int64_t{1}, std::int64_t{999'999'999}, kMaxScore}) {
            const auto early = SortValue(board, score, first);
            const auto late = SortValue(board, score, last);
            EXPECT_LT(early, kExact);
            EXPECT_EQ(static_cast<std::uint64_t>(static_cast<double>(early)), early);
            // Higher values rank first, so for equal scores the earlier time must give the larger
            // one.
            EXPECT_GT(early, late) << name << " " << score;
            EXPECT_GT(SortValue(board, score, last - tick), late) << "the last ticks are still told apart";
            EXPECT_EQ(ScoreOfValue(early), score);
            EXPECT_EQ(ScoreOfValue(late), score);
            // Time must never outweigh a point: a score made at the last moment still beats one
            // point less made at the first. Score 0 has nothing below it to compare with.
            if (score > 0) {
                EXPECT_GT(SortValue(board, score, last), SortValue(board, score - 1, first));
            }
        }
    }
}

TEST(Clock, IsoTextBothWays) {
    EXPECT_EQ(UtcOf("1970-01-01T00:00:00Z"), 0);
    // The digits after the point are a fraction of a second, not a count of milliseconds: .25 is
    // 250 ms.
    EXPECT_EQ(UtcOf("2026-12-25T07:00:00.25Z"), UtcOf("2026-12-25T07:00:00Z") + 250);
    EXPECT_EQ(UtcOf("2026-12-25T07:00:00+00:00"), UtcOf("2026-12-25T07:00:00Z"));
    EXPECT_EQ(FormatIsoUtc(UtcOf("2026-12-25T07:08:09.010Z")), "2026-12-25T07:08:09.010Z");
    EXPECT_EQ(FormatIsoUtc(UtcOf("2020-02-29T23:59:59.999Z")), "2020-02-29T23:59:59.999Z");
    // Refused are a missing time, a missing zone, a day and an hour that do not exist, an empty
    // fraction and an offset other than zero.
    for (const char* bad : {"2026-12-25", "2026-12-25T07:00:00", "2026-02-30T07:00:00Z", "2026-12-25T24:00:00Z",
                            "2026-12-25T07:00:00.Z", "2026-12-25T07:00:00+01:00"}) {
        EXPECT_FALSE(ParseIsoUtc(bad)) << bad;
    }
    const ServerClock clock(UtcOf("2030-01-01T00:00:00Z"));
    // The clock runs on from the instant it is given, so the reading may be a little later.
    EXPECT_NEAR(static_cast<double>(clock.Now()), static_cast<double>(UtcOf("2030-01-01T00:00:00Z")), 5000.0);
}

TEST(Players, TokensAndTheirHashes) {
    // This comes before the first token is made, and as an ASSERT: without it the rest would mean
    // nothing.
    ASSERT_TRUE(InitialiseCrypto());
    const std::string token = NewToken();
    // 43 characters are what 32 bytes take in unpadded base64url: 256 bits at 6 a character,
    // rounded up.
    EXPECT_EQ(token.size(), 43u);
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_NE(NewToken(), token);
    EXPECT_EQ(TokenHash(token), TokenHash(token));
    EXPECT_NE(TokenHash(token), TokenHash(NewToken()));
    EXPECT_EQ(TokenHash(token).size(), 64u);
    EXPECT_EQ(BearerToken("Bearer abc"), "abc");
    // An empty token counts as none, and the scheme's name must match in case.
    EXPECT_FALSE(BearerToken("Bearer "));
    EXPECT_FALSE(BearerToken("bearer abc"));
    EXPECT_FALSE(BearerToken("abc"));
}

}  // namespace
}  // namespace mt::server
