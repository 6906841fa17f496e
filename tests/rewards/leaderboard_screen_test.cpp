// The game's own leaderboard screen: what it shows for a board, that it alone takes the input
// while it is up, and how it goes away.
#include <climits>
#include <functional>

#include "platform/utc_time.h"
#include "rewards/leaderboard_screen.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

constexpr Vec2 kHomeLeaderboardIcon{4.55f, 9.0f};
constexpr Vec2 kPlayButton{0, 0.2f};       // under the panel while the screen is up
constexpr Vec2 kNightModeIcon{0, -9.35f};  // beside the panel

class LeaderboardScreenTest : public GameFixture {
public:
    void Launch() {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", 12);
        prefs.SetInt("rated", 1);
        LoadGame(TestLevelDocument());
        RunSeconds(1.1);  // signed in
        leaderboard.TakeReports();
    }
    // A report at a UTC time given as text.
    void ReportAt(const char* utc, long long score, const std::string& board) {
        clock.SetUtcMillis(ParseIsoUtc(utc).value_or(0));
        leaderboard.ReportScore(score, board, nullptr);
    }
    LeaderboardScreen& Screen() { return game->Leaderboards(); }
    const SceneContent& Scene() { return game->Content(); }
    std::string Label(std::size_t row, const char* part) {
        SceneObject* o = Scene().leaderboardRows.at(row)->FindChild(part);
        return o ? o->GetComponent<TextLabel>()->Text() : "(none)";
    }
    std::vector<std::string> ShownRows() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < Scene().leaderboardRows.size(); ++i) {
            if (!Scene().leaderboardRows[i]->ActiveInHierarchy()) continue;
            out.push_back(Label(i, "rank") + " " + Label(i, "score") + " " + Label(i, "date"));
        }
        return out;
    }
    Vec2 CentreOf(const SceneObject* o) {
        const Vec3 p = o->Position();
        return {p.x, p.y};
    }
};

TEST_F(LeaderboardScreenTest, TheLeaderboardIconOpensTheLevelBoardWithItsBestScores) {
    Launch();
    const std::string& board = Main().leaderboardID;
    ReportAt("2026-12-20T23:59:59Z", 12, board);
    ReportAt("2026-12-21T00:00:00Z", 14, board);
    ReportAt("2026-12-22T08:00:00Z", 12, board);
    ReportAt("2026-12-22T09:00:00Z", 30, "merge_trails.daily_1");  // another board's
    EXPECT_FALSE(Screen().IsOpen());

    Tap(kHomeLeaderboardIcon);
    RunSeconds(0.3);
    ASSERT_TRUE(Screen().IsOpen());
    EXPECT_TRUE(Scene().leaderboardScreen->ActiveSelf());
    EXPECT_EQ(leaderboard.TakeShownLeaderboards(), (std::vector<std::string>{board}));
    EXPECT_EQ(Scene().leaderboardTitle->Text(), "Level reached");
    EXPECT_EQ(Scene().leaderboardScoreHeading->Text(), "Level");
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"1. 14 2026-12-21", "2. 12 2026-12-20",
                                                     "3. 12 2026-12-22"}));
    EXPECT_FALSE(Scene().leaderboardEmptyText->Object().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(GroupAlpha(*Scene().leaderboardTitle->Object().Parent()), 1);
}

// Each way of touching the game while the screen is up: whether the screen stays, and that the
// game beneath never hears of it (no play, no night theme, no quitting, nothing picked).
struct WhileUp {
    const char* name;
    std::function<void(LeaderboardScreenTest&)> act;
    bool isStillOpen;
};
void PrintTo(const WhileUp& w, std::ostream* os) { *os << w.name; }

class LeaderboardScreenInput : public LeaderboardScreenTest,
                               public ::testing::WithParamInterface<WhileUp> {};

TEST_P(LeaderboardScreenInput, OnlyTheScreenHearsIt) {
    Launch();
    Tap(kHomeLeaderboardIcon);
    RunSeconds(0.3);
    ASSERT_TRUE(Screen().IsOpen());
    engine.Log().Take();

    GetParam().act(*this);
    RunSeconds(0.3);
    EXPECT_EQ(Screen().IsOpen(), GetParam().isStillOpen);
    EXPECT_EQ(Scene().leaderboardScreen->ActiveSelf(), GetParam().isStillOpen);
    EXPECT_EQ(Main().gameScreen, GameScreen::AtHome);
    EXPECT_FALSE(Main().transitioning);
    EXPECT_FALSE(Main().isNightMode);
    EXPECT_EQ(app.QuitRequests(), 0);
    EXPECT_EQ(engine.Log().Take(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Touches, LeaderboardScreenInput,
    ::testing::Values(
        WhileUp{"TapOnThePanelOverThePlayButton", [](auto& t) { t.Tap(kPlayButton); }, true},
        WhileUp{"TapBesideThePanelOverTheNightIcon", [](auto& t) { t.Tap(kNightModeIcon); }, false},
        WhileUp{"TapOnTheCloseButton",
                [](auto& t) { t.Tap(t.CentreOf(t.Scene().leaderboardCloseButton)); }, false},
        WhileUp{"BackKey", [](auto& t) { t.PressKey(Key::Escape); }, false},
        WhileUp{"DevelopersNextLevelKey", [](auto& t) { t.PressKey(Key::K); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeaderboardScreenTest, OnceClosedTheGameTakesTapsAgain) {
    Launch();
    Tap(kHomeLeaderboardIcon);
    RunSeconds(0.3);
    Tap(CentreOf(Scene().leaderboardCloseButton));
    // Fading out it still holds the taps; gone, it lets them through.
    Tap(kNightModeIcon);
    EXPECT_FALSE(Main().isNightMode);
    RunSeconds(0.3);
    ASSERT_FALSE(Screen().IsOpen());
    Tap(kNightModeIcon);
    EXPECT_TRUE(Main().isNightMode);
}

TEST_F(LeaderboardScreenTest, TheDailyIconReportsTheScoreAndShowsThatDaysBoard) {
    Launch();
    Main().onDailyChallenge = true;
    game->Daily().currentLevelNum = 2;
    Main().scores = 1240;
    Main().scene.dailyLBIcon->transform.localScale = {0.92f, 0.92f, 0.92f};
    Tap(CentreOf(Main().scene.dailyLBIcon));
    RunSeconds(0.7);  // the daily board opens half a second after the tap
    ASSERT_TRUE(Screen().IsOpen());
    EXPECT_EQ(Screen().ShownBoard(), "merge_trails.daily_3");
    EXPECT_EQ(Scene().leaderboardTitle->Text(), "Daily challenge 3");
    EXPECT_EQ(Scene().leaderboardScoreHeading->Text(), "Score");
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"1. 1,240 2026-12-22"}));
}

TEST_F(LeaderboardScreenTest, AnEmptyBoardSaysSoOnAPanelCutToSizeInTheNightTheme) {
    Launch();
    Main().NightMode();
    leaderboard.ShowLeaderboard("merge_trails.daily_10");
    RunSeconds(0.3);
    EXPECT_EQ(Scene().leaderboardTitle->Text(), "Daily challenge 10");
    EXPECT_TRUE(ShownRows().empty());
    EXPECT_TRUE(Scene().leaderboardEmptyText->Object().ActiveInHierarchy());
    EXPECT_FALSE(Scene().leaderboardScoreHeading->Object().ActiveInHierarchy());
    const auto* panel = Scene().leaderboardPanel->GetComponent<SpriteRenderer>();
    EXPECT_EQ(panel->color, Scene().leaderboardNightTheme.panel);
    EXPECT_EQ(Scene().leaderboardTitle->color, Scene().leaderboardNightTheme.text);

    // The panel of ten rows reaches down to y -5.7; one cut to the smallest size ends near -3,
    // so a tap between the two is beside it and closes the screen.
    Tap({0, -4.5f});
    RunSeconds(0.3);
    EXPECT_FALSE(Screen().IsOpen());
    EXPECT_TRUE(Main().isNightMode);  // the tap never reached the game
}

TEST(LeaderboardScreenTexts, TitlesDaysAndScores) {
    const GameSettings settings;
    EXPECT_EQ(LeaderboardTitle(settings, settings.levelLeaderboardId), "Level reached");
    EXPECT_EQ(LeaderboardTitle(settings, settings.dailyLeaderboardIds.at(0)), "Daily challenge 1");
    EXPECT_EQ(LeaderboardTitle(settings, settings.dailyLeaderboardIds.at(9)), "Daily challenge 10");
    EXPECT_EQ(LeaderboardTitle(settings, ""), "Leaderboard");  // the editor has no board ids
    EXPECT_EQ(LeaderboardTitle(settings, "merge_trails.daily_11"), "Leaderboard");

    EXPECT_EQ(ScoreDay(0), "1970-01-01");
    EXPECT_EQ(ScoreDay(-1), "1969-12-31");
    EXPECT_EQ(ScoreDay(ParseIsoUtc("2026-12-22T23:59:59.999Z").value_or(0)), "2026-12-22");

    const std::vector<std::pair<long long, std::string>> scores = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1234, "-1,234"},
        {1234567, "1,234,567"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& [score, text] : scores) EXPECT_EQ(GroupedDigits(score), text) << score;
}

}  // namespace
}  // namespace mt::testing
