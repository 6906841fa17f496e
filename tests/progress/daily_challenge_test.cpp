// The daily challenge: the day's level by the calendar, its board, its saved progress.
#include <algorithm>
#include <string>

#include "platform/utc_time.h"
#include "tests/support/game_fixture.h"

namespace mt::testing {
namespace {

std::int64_t UtcAt(const char* iso) { return ParseIsoUtc(iso).value(); }

class Daily : public GameFixture {
protected:
    DailyChallenge& Dc() { return game->Daily(); }
    void Launch(const char* iso) {
        clock.SetUtcMillis(UtcAt(iso));
        LoadGame();
        RunSeconds(0.3);
    }
    std::vector<int> DailyBoard() {
        std::vector<int> out;
        for (Cell* c : Main().dcBlocks) out.push_back(BlockOf(c).number);
        return out;
    }
};

struct DayCase {
    const char* time;
    int counter;
};

class DailyDays : public Daily, public ::testing::WithParamInterface<DayCase> {};
void PrintTo(const DayCase& c, std::ostream* os) { *os << c.time; }

TEST_P(DailyDays, TheDayTurnsAtSevenUtc) {
    LoadGame();
    Step();
    EXPECT_EQ(Dc().DayCounter(UtcAt(GetParam().time)), GetParam().counter);
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, DailyDays,
    ::testing::Values(DayCase{"2020-01-26T07:00:00Z", 0}, DayCase{"2020-01-27T06:59:59Z", 0},
                      DayCase{"2020-01-27T07:00:00Z", 1}, DayCase{"2026-12-22T06:59:00Z", 2521},
                      DayCase{"2026-12-22T07:00:00Z", 2522}, DayCase{"2020-01-26T06:59:00Z", -1}));

TEST_F(Daily, TheLevelOfTheDayAndTheHoursLeft) {
    Launch("2026-12-22T07:00:00Z");
    EXPECT_EQ(Dc().currentLevelNum, 2522 % 10);
    EXPECT_EQ(prefs.GetInt("dcLevelNum"), 2);
    EXPECT_FLOAT_EQ(DailyChallenge::TimeTillNewDC(UtcAt("2026-12-22T07:00:00Z")), 24.0f);
    EXPECT_FLOAT_EQ(DailyChallenge::TimeTillNewDC(UtcAt("2026-12-22T06:59:00Z")), 1.0f / 60.0f);
    EXPECT_FALSE(Main().dcBlocks.empty());
}

TEST_F(Daily, AClockBeforeTheFirstChallengeDayPlaysLevelZero) {
    Launch("2019-05-01T12:00:00Z");
    EXPECT_EQ(Dc().currentLevelNum, 0);
    EXPECT_FALSE(Main().dcBlocks.empty());
}

TEST_F(Daily, AChallengeInProgressComesBackAfterARestart) {
    prefs.SetInt("update", 8);
    prefs.SetInt("dcLevelNum", 2);
    prefs.SetInt("LastLogin", ToUtc(UtcAt("2026-12-22T09:00:00Z")).dayOfYear);
    prefs.SetInt("dcScore", 40);
    prefs.SetInt("D0", 16);
    prefs.SetInt("D2", 4);
    Launch("2026-12-22T09:00:00Z");
    const auto board = DailyBoard();
    ASSERT_GE(board.size(), 3u);
    EXPECT_EQ(board[0], 16);
    EXPECT_EQ(board[2], 4);
    EXPECT_EQ(prefs.GetInt("dcScore"), 40);  // not a new day: nothing was reset
    EXPECT_EQ(Main().gameScreen, GameScreen::AtHome);
}

TEST_F(Daily, PlayingTheChallengeSwapsTheBoardsAndGrowsItsGridAndReturningShrinksIt) {
    prefs.SetInt("update", 8);
    prefs.SetInt("dcLevelNum", 2);
    prefs.SetInt("LastLogin", ToUtc(UtcAt("2026-12-22T09:00:00Z")).dayOfYear);
    prefs.SetInt("dcScore", 40);
    prefs.SetInt("D0", 16);
    Launch("2026-12-22T09:00:00Z");
    const std::vector<Cell*> levelBoard = Main().allBlocks;
    engine.StartRoutine(Dc().DailyChallengeStart(), &Dc());
    EXPECT_TRUE(Main().onDailyChallenge);
    EXPECT_EQ(Main().scores, 40);
    EXPECT_EQ(Main().allBlocks, Main().dcBlocks);
    auto* grid = Dc().level->GetComponent<GridLayout>();
    RunSeconds(0.3);
    EXPECT_GT(grid->cellSize.x, 0.25f);
    EXPECT_LT(grid->cellSize.x, 1.0f);
    RunSeconds(0.9);
    EXPECT_EQ(grid->cellSize, (Vec2{1, 1}));
    EXPECT_EQ(Dc().Object().Position(), (Vec3{0, 0, Dc().Object().Position().z}));
    EXPECT_EQ(Dc().level->GetComponent<SortingGroup>()->sortingOrder, -1);

    // A paid retry: the board and the score start over, the day's best stays.
    prefs.SetInt("dcHigh_2", 90);
    Dc().DailyChallengeReset();
    EXPECT_EQ(prefs.GetInt("dcScore"), 0);
    EXPECT_EQ(Main().scores, 0);
    EXPECT_EQ(DailyBoard().at(0), 0);
    EXPECT_EQ(prefs.GetInt("dcHigh_2"), 90);

    engine.StartRoutine(Dc().DailyChallengeReturn(), &Dc());
    EXPECT_FALSE(Main().onDailyChallenge);
    EXPECT_EQ(Main().allBlocks, levelBoard);
    RunSeconds(1.0);
    EXPECT_EQ(grid->cellSize, (Vec2{0.25f, 0.25f}));
    EXPECT_EQ(Dc().Object().transform.localPosition, Dc().startPos);
}

TEST_F(Daily, APaidRetryTakesNoTapOrBackKeyUntilPlayHasBegunAgain) {
    prefs.SetInt("update", 8);
    prefs.SetInt("lvl", 12);
    Launch("2026-12-22T09:00:00Z");
    const std::vector<Cell*> levelBoard = Main().allBlocks;
    std::vector<int> levelNumbers;
    for (Cell* c : levelBoard) levelNumbers.push_back(BlockOf(c).number);
    engine.StartRoutine(Dc().DailyChallengeStart(), &Dc());
    RunSeconds(2);
    ASSERT_EQ(Main().gameScreen, GameScreen::AtPlay);
    Main().completedPaths.push_back({Main().allBlocks.at(0), Main().allBlocks.at(1)});  // drawn, waiting
    Main().startBlocks.push_back(Main().allBlocks.at(0));
    Dc().DailyChallengeReset();
    EXPECT_TRUE(Main().completedPaths.empty());  // the drawn paths go with the old board
    EXPECT_TRUE(Main().startBlocks.empty());
    EXPECT_TRUE(Main().transitioning);
    PressKey(Key::Escape);  // would cross the retry's start on the way home
    EXPECT_TRUE(Main().onDailyChallenge);
    RunSeconds(2.1);
    EXPECT_FALSE(Main().transitioning);
    EXPECT_EQ(Main().gameScreen, GameScreen::AtPlay);
    std::vector<int> after;
    for (Cell* c : levelBoard) after.push_back(BlockOf(c).number);
    EXPECT_EQ(after, levelNumbers);  // no blocks spawned on the level board
    const std::vector<int> daily = DailyBoard();
    EXPECT_EQ(std::count(daily.begin(), daily.end(), 2), 3);  // the retried board's first blocks
    EXPECT_FALSE(HasFailures());
}

struct AbsenceCase {
    const char* lastVisit;
    const char* now;
    bool isNew;
};

class DailyAbsence : public Daily, public ::testing::WithParamInterface<AbsenceCase> {};
void PrintTo(const AbsenceCase& c, std::ostream* os) { *os << c.lastVisit << " -> " << c.now; }

TEST_P(DailyAbsence, ANewChallengeIsDueOnANewLevelOrAfterFiveDays) {
    const AbsenceCase& c = GetParam();
    // The challenge installed at the last visit, in progress.
    prefs.SetInt("update", 8);
    prefs.SetInt("LastLogin", ToUtc(UtcAt(c.lastVisit)).dayOfYear);
    clock.SetUtcMillis(UtcAt(c.lastVisit));
    LoadGame();
    Step();
    prefs.SetInt("dcLevelNum", Dc().TodaysLevel(Dc().DayCounter(UtcAt(c.lastVisit))));
    prefs.SetInt("dcScore", 30);
    clock.SetUtcMillis(UtcAt(c.now));
    RunSeconds(0.3);
    EXPECT_EQ(prefs.GetInt("dcScore"), c.isNew ? 0 : 30);
}

INSTANTIATE_TEST_SUITE_P(
    Visits, DailyAbsence,
    ::testing::Values(
        AbsenceCase{"2026-12-22T09:00:00Z", "2026-12-22T20:00:00Z", false},  // same day
        AbsenceCase{"2026-12-22T09:00:00Z", "2026-12-23T09:00:00Z", true},   // the next level
        // Ten days later the level index is the same, but more than four days have passed.
        AbsenceCase{"2026-12-12T09:00:00Z", "2026-12-22T09:00:00Z", true},
        // 31 December to 1 January: a gap of one day, and the next level.
        AbsenceCase{"2026-12-31T09:00:00Z", "2027-01-01T09:00:00Z", true}));

TEST_F(Daily, TheYearWrapCountsTheGapAcrossNewYear) {
    // Installed on 31 December (day 365); on 1 January (day 1) at 06:00 UTC the challenge day
    // has not turned yet: the gap is 1 + 365 - 365 = 1 and the level is the same, so nothing
    // new is due.
    prefs.SetInt("update", 8);
    prefs.SetInt("LastLogin", 365);
    clock.SetUtcMillis(UtcAt("2027-01-01T06:00:00Z"));
    LoadGame();
    Step();
    prefs.SetInt("dcLevelNum", Dc().TodaysLevel(Dc().DayCounter(UtcAt("2027-01-01T06:00:00Z"))));
    prefs.SetInt("dcScore", 25);
    RunSeconds(0.3);
    EXPECT_EQ(prefs.GetInt("dcScore"), 25);
    EXPECT_EQ(prefs.GetInt("LastLogin"), 365);
}

}  // namespace
}  // namespace mt::testing
