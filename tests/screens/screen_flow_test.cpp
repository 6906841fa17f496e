// The way from the home screen into play and back: its timeline, what each screen shows, the
// daily challenge's own way in and out, and a second play after coming home.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

constexpr float kEps = 1e-4f;
// A step started between frames (as the tests call it) first runs in the next frame, so it
// ends up to one frame later than its length.
constexpr double kSlack = 1.5 * kFrame;

class ScreenFlow : public GameFixture {
protected:
    // The home screen of level number `lvl`, both boards built.
    void Launch(int lvl) {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", lvl);
        LoadGame(TestLevelDocument());
        RunSeconds(0.3);
        ASSERT_EQ(Main().gameScreen, GameScreen::AtHome);
    }
    // What the tap on the play button does before it hands over.
    void TapPlay() {
        Main().hasLost = false;
        Main().transitioning = true;
        Main().PlayBegins();
    }
    // Steps frame by frame until `isDone` holds; the seconds that took, or -1 within `limit`.
    double SecondsUntil(const std::function<bool()>& isDone, double limit = 4.0) {
        const int frames = static_cast<int>(limit / kFrame);
        for (int frame = 1; frame <= frames; ++frame) {
            Step();
            if (isDone()) return frame * kFrame;
        }
        return -1;
    }
    bool IsScreen(GameScreen screen) { return Main().gameScreen == screen; }

    SceneObject& Icon(std::size_t slot) { return *Main().scene.allIcons.at(slot); }
    static float Alpha(const SceneObject& object) {
        const auto* sprite = object.GetComponent<SpriteRenderer>();
        return sprite ? sprite->color.a : -1.0f;
    }
    static float Scale(const SceneObject& object) { return object.transform.localScale.x; }
    static void Put(SceneObject& object, float alpha, float scale) {
        if (auto* sprite = object.GetComponent<SpriteRenderer>()) sprite->color.a = alpha;
        object.transform.localScale = {scale, scale, scale};
    }
    void ExpectIcon(std::size_t slot, float alpha, float scale) {
        SCOPED_TRACE("allIcons[" + std::to_string(slot) + "]");
        EXPECT_NEAR(Alpha(Icon(slot)), alpha, kEps);
        EXPECT_NEAR(Scale(Icon(slot)), scale, kEps);
    }
    // Starts the daily challenge as the tap on the miniature board does, and waits until its
    // board is in play.
    void PlayDaily() {
        engine.StartRoutine(game->Daily().DailyChallengeStart(), &game->Daily());
        ASSERT_GT(SecondsUntil([this] { return IsScreen(GameScreen::AtPlay); }), 0);
        RunSeconds(1.0);
    }
};

// ---- Timeline

TEST_F(ScreenFlow, PlayIsOnAfterTheShrinkAndTapsWaitUntilTheBarHasFilled) {
    Launch(12);
    TapPlay();
    EXPECT_FALSE(Main().hasLost);
    const double atPlay = SecondsUntil([this] { return IsScreen(GameScreen::AtPlay); });
    EXPECT_NEAR(atPlay, 0.6, kSlack);
    EXPECT_TRUE(Main().transitioning);  // until the progress bar has filled
    const double loaded = atPlay + SecondsUntil([this] { return !Main().transitioning; });
    EXPECT_NEAR(loaded, 1.6, kSlack);
    EXPECT_EQ(Main().gameScreen, GameScreen::AtPlay);
}

TEST_F(ScreenFlow, GoingHomeFromALevelTakesTwoFadesOfSixTenths) {
    Launch(12);
    TapPlay();
    RunSeconds(1.7);
    Main().BackToMenu();
    EXPECT_EQ(Main().gameScreen, GameScreen::Transitioning);
    EXPECT_NEAR(SecondsUntil([this] { return IsScreen(GameScreen::AtHome); }), 1.2, kSlack);
}

// ---- What each screen shows

TEST_F(ScreenFlow, ThePlayScreenReplacesTheHomeObjectsAndHomeBringsThemBack) {
    Launch(20);
    Main().scores = 50;
    TapPlay();
    EXPECT_EQ(Main().scene.scoreText->Text(), "50");
    EXPECT_FALSE(engine.TweenCore().IsPlaying("playTween"));
    EXPECT_FALSE(engine.TweenCore().IsPlaying("swiping"));
    RunSeconds(1.7);

    for (std::size_t slot = 1; slot <= 4; ++slot) ExpectIcon(slot, 0, 0);
    ExpectIcon(14, 0, 0);
    ExpectIcon(7, 0.73f, 0.6f);
    EXPECT_NEAR(Icon(10).transform.localPosition.y, -5.96f, kEps);
    EXPECT_NEAR(Main().scene.highScoreText->Object().transform.localPosition.y, 5.7f, kEps);
    EXPECT_NEAR(Scale(Main().scene.highScoreText->Object()), 0.8f, kEps);
    EXPECT_FALSE(Main().scene.playButton->ActiveSelf());
    EXPECT_NEAR(Scale(*Main().scene.playButton), 0, kEps);
    EXPECT_NEAR(Alpha(*Main().scene.playButton), 0, kEps);
    // The swipe hint waits out of sight.
    EXPECT_NEAR(Alpha(*game->Content().swipeHint), 0, kEps);
    ASSERT_GT(Main().targetScore, 0);
    EXPECT_NEAR(Main().scene.progressBar->fillAmount, 50.0f / static_cast<float>(Main().targetScore), kEps);
    EXPECT_EQ(Main().scene.progressTxt->Text(), std::to_string(Main().targetScore));
    // A level's goal comes in: bar, stars and score.
    EXPECT_NEAR(Main().scene.progressBarParent->alpha, 1, kEps);
    EXPECT_NEAR(Main().scene.scoreText->color.a, 1, kEps);

    Main().initialise = false;  // a turn has been played
    Main().BackToMenu();
    RunSeconds(2.2);  // the divider is the last to arrive: 0.6 + 1.5
    EXPECT_EQ(Main().gameScreen, GameScreen::AtHome);
    for (std::size_t slot = 1; slot <= 4; ++slot) ExpectIcon(slot, 0.75f, 0.75f);
    ExpectIcon(14, 0.75f, 1);
    for (std::size_t slot = 5; slot <= 9; ++slot) ExpectIcon(slot, 0, 0);
    EXPECT_NEAR(Icon(10).transform.localPosition.y, -8.73f, kEps);
    EXPECT_NEAR(Main().scene.highScoreText->Object().transform.localPosition.y, 3.7f, kEps);
    EXPECT_NEAR(Scale(Main().scene.highScoreText->Object()), 1, kEps);
    EXPECT_TRUE(Main().scene.playButton->ActiveSelf());
    EXPECT_NEAR(Scale(*Main().scene.playButton), 0.7f, kEps);
    EXPECT_NEAR(Alpha(*Main().scene.playButton), 0.75f, kEps);
    EXPECT_TRUE(engine.TweenCore().IsPlaying("playTween"));
    EXPECT_EQ(Main().scene.progressBar->fillAmount, 0);
    EXPECT_NEAR(Main().scene.progressBarParent->alpha, 0, kEps);
    EXPECT_NEAR(Main().scene.stageStars->GetComponent<CanvasGroup>()->alpha, 0, kEps);
    EXPECT_NEAR(Main().scene.scoreText->color.a, 0, kEps);
    EXPECT_TRUE(Main().initialise);
}

TEST_F(ScreenFlow, TheWayHomeClearsWhatALossLeftOnScreen) {
    Launch(20);
    TapPlay();
    RunSeconds(1.7);
    // As after a loss: the pulsing continue offer, the caption, the target.
    Put(Icon(13), 1, 0.45f);
    engine.Tween().Scale(Icon(13), 0.5f, 0.45).SetLoops(-1, LoopType::Yoyo).SetId("rewardAd");
    auto* overLabel = Main().scene.gameOverText->GetComponent<TextLabel>();
    ASSERT_NE(overLabel, nullptr);
    overLabel->color.a = 1;
    Main().scene.gameOverText->transform.localScale = Vec3::One();
    Main().scene.targetNumberGO->transform.localScale = Vec3::One();
    Step();

    Main().BackToMenu();
    RunSeconds(0.7);
    EXPECT_EQ(engine.TweenCore().Count("rewardAd"), 0);
    ExpectIcon(13, 0, 0);
    EXPECT_NEAR(overLabel->color.a, 0, kEps);
    EXPECT_NEAR(Scale(*Main().scene.gameOverText), 0, kEps);
    EXPECT_NEAR(Scale(*Main().scene.targetNumberGO), 0, kEps);
}

// ---- The reset icon and the miniature daily board, by level

struct ResetIconCase {
    int level;
    enum { Untouched, Hidden, Shown } expected;
};
void PrintTo(const ResetIconCase& c, std::ostream* os) { *os << "level " << c.level; }

class ScreenFlowResetIcon : public ScreenFlow, public ::testing::WithParamInterface<ResetIconCase> {};

TEST_P(ScreenFlowResetIcon, FollowsTheLevel) {
    const ResetIconCase& c = GetParam();
    Launch(c.level);
    Put(Icon(6), 0.44f, 0.33f);  // somewhere in between, to see whether play start touches it
    TapPlay();
    RunSeconds(1.3);
    switch (c.expected) {
        case ResetIconCase::Untouched: ExpectIcon(6, 0.44f, 0.33f); break;
        case ResetIconCase::Hidden: ExpectIcon(6, 0, 0); break;
        case ResetIconCase::Shown: ExpectIcon(6, 0.7f, 0.45f); break;
    }
    // The daily challenge's leaderboard icon belongs to the daily board only.
    EXPECT_NEAR(Alpha(*Main().scene.dailyLBIcon), 0, kEps);
    EXPECT_NEAR(Scale(*Main().scene.dailyLBIcon), 0, kEps);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ScreenFlowResetIcon,
    ::testing::Values(ResetIconCase{0, ResetIconCase::Untouched}, ResetIconCase{5, ResetIconCase::Untouched},
                      ResetIconCase{6, ResetIconCase::Hidden}, ResetIconCase{14, ResetIconCase::Hidden},
                      ResetIconCase{15, ResetIconCase::Shown}, ResetIconCase{40, ResetIconCase::Shown}));

struct MiniBoardCase {
    int level;
    bool isMoved;
};
void PrintTo(const MiniBoardCase& c, std::ostream* os) { *os << "level " << c.level; }

class ScreenFlowMiniBoard : public ScreenFlow, public ::testing::WithParamInterface<MiniBoardCase> {};

TEST_P(ScreenFlowMiniBoard, ShrinksAtPlayAndGrowsAtHomeFromItsLevel) {
    const MiniBoardCase& c = GetParam();
    Launch(c.level);
    SceneObject& mini = game->Daily().Object();
    constexpr float kMark = 0.5f;  // a scale neither step would set
    mini.transform.localScale = {kMark, kMark, kMark};
    TapPlay();
    RunSeconds(1.0);
    EXPECT_NEAR(Scale(mini), c.isMoved ? 0.0f : kMark, kEps);
    RunSeconds(0.7);
    Main().BackToMenu();
    RunSeconds(1.3);
    EXPECT_NEAR(Scale(mini), c.isMoved ? 1.0f : kMark, kEps);
}

INSTANTIATE_TEST_SUITE_P(Levels, ScreenFlowMiniBoard,
                         ::testing::Values(MiniBoardCase{9, false}, MiniBoardCase{10, true},
                                           MiniBoardCase{12, true}));

// ---- The daily challenge

TEST_F(ScreenFlow, TheDailyChallengeShowsTheDaysBestAndTakesASecondToComeIn) {
    Launch(12);
    const std::string key = "dcHigh_" + std::to_string(game->Daily().currentLevelNum);
    prefs.SetInt(key, 123);
    Put(Icon(6), 0.44f, 0.33f);
    engine.StartRoutine(game->Daily().DailyChallengeStart(), &game->Daily());
    const std::string caption = "<size=75%>Highscore<size=100%>\n123";
    ASSERT_GT(SecondsUntil([&] { return Main().scene.highScoreText->Text() == caption; }, 0.2), 0);  // PlayBegins ran
    // The play button shrinks over 1.0 s, not 0.6.
    EXPECT_NEAR(SecondsUntil([this] { return IsScreen(GameScreen::AtPlay); }), 1.0, kSlack);
    const auto& lines = engine.Log().Lines();
    const auto at = std::find(lines.begin(), lines.end(), key);
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), "123");

    RunSeconds(0.7);
    EXPECT_NEAR(Alpha(*Main().scene.dailyLBIcon), 0.7f, kEps);
    EXPECT_NEAR(Scale(*Main().scene.dailyLBIcon), 0.92f, kEps);
    const Vec3 scoreAt = Main().scene.scoreText->Object().Position();
    EXPECT_NEAR(scoreAt.x, 0, kEps);
    EXPECT_NEAR(scoreAt.y, 3.85f, kEps);
    EXPECT_NEAR(Main().scene.scoreText->color.a, 1, kEps);
    // No stage goal and no reset icon on the daily board, and its board is not shrunk away.
    EXPECT_NEAR(Main().scene.progressBarParent->alpha, 0, kEps);
    ExpectIcon(6, 0.44f, 0.33f);
    EXPECT_NEAR(Scale(game->Daily().Object()), 1, kEps);
    EXPECT_EQ(Main().scene.highScoreText->Text(), caption);
}

TEST_F(ScreenFlow, ComingHomeFromTheDailyChallengeRestoresTheLevelScore) {
    Launch(12);
    PlayDaily();
    Main().scores = 40;  // the daily board's score
    prefs.SetInt("scoreMem", 70);
    Main().BackToMenu();
    EXPECT_FALSE(Main().onDailyChallenge);
    EXPECT_EQ(Main().gameScreen, GameScreen::Transitioning);
    EXPECT_EQ(Main().scores, 70);  // although the return routine has just cleared it
    // 0.9 s of the return routine, then the play button's fade.
    EXPECT_NEAR(SecondsUntil([this] { return IsScreen(GameScreen::AtHome); }), 1.5, kSlack);
    EXPECT_EQ(Main().scores, 70);
    EXPECT_NEAR(Alpha(*Main().scene.dailyLBIcon), 0, kEps);
    EXPECT_NEAR(Scale(*Main().scene.dailyLBIcon), 0, kEps);
    EXPECT_NEAR(Main().scene.scoreText->color.a, 0, kEps);
    EXPECT_TRUE(Main().scene.playButton->ActiveSelf());
    EXPECT_EQ(Main().scene.highScoreText->Text(), "<size=75%>Level <size=100%>\n12");
}

// ---- The "Are you sure?" notice

TEST_F(ScreenFlow, GoingHomeLeavesAHiddenNoticeHidden) {
    Launch(12);
    TapPlay();
    RunSeconds(1.7);
    Main().BackToMenu();
    RunSeconds(0.3);
    EXPECT_FALSE(Main().areYouSure);
    EXPECT_NEAR(Main().scene.areYouSureText->color.a, 0, kEps);
}

TEST_F(ScreenFlow, GoingHomeTakesTheNoticeDown) {
    Launch(12);
    TapPlay();
    RunSeconds(1.7);
    Main().AreYouSure();  // shown as by the go or the reset icon
    if (!Main().areYouSure) GTEST_SKIP() << "the notice is not shown by this build";
    RunSeconds(0.3);
    Main().BackToMenu();
    EXPECT_FALSE(Main().areYouSure);
    RunSeconds(0.3);
    EXPECT_NEAR(Main().scene.areYouSureText->color.a, 0, kEps);
}

// ---- Playing again

TEST_F(ScreenFlow, ASecondPlayBringsTheControlsBackIn) {
    Launch(20);
    TapPlay();
    RunSeconds(1.7);
    Main().BackToMenu();
    RunSeconds(2.2);
    ASSERT_EQ(Main().gameScreen, GameScreen::AtHome);

    TapPlay();
    EXPECT_NEAR(SecondsUntil([this] { return !Main().transitioning; }), 1.6, kSlack);
    EXPECT_EQ(Main().gameScreen, GameScreen::AtPlay);
    for (std::size_t slot : {5u, 7u, 8u, 9u}) ExpectIcon(slot, 0.73f, 0.6f);
    ExpectIcon(6, 0.7f, 0.45f);
    EXPECT_FALSE(Main().scene.playButton->ActiveSelf());
}

// ---- Missing pieces

TEST_F(ScreenFlow, ObjectsWithoutWhatAFadeNeedsAreSkippedAndTheStepsStillChain) {
    Launch(12);
    SceneObject& bare = engine.CreateObject("bare");  // no sprite to fade
    Scene().allIcons.at(7) = &bare;
    Scene().allIcons.at(5) = nullptr;
    Scene().playButton = nullptr;
    Scene().scoreText = nullptr;
    Scene().progressBar = nullptr;
    Scene().highScoreText = nullptr;
    TapPlay();
    EXPECT_NEAR(SecondsUntil([this] { return IsScreen(GameScreen::AtPlay); }), 0.6, kSlack);
    EXPECT_NEAR(SecondsUntil([this] { return !Main().transitioning; }), 1.0, kSlack);
    EXPECT_NEAR(Scale(bare), 0.6f, kEps);
    Main().BackToMenu();
    EXPECT_NEAR(SecondsUntil([this] { return IsScreen(GameScreen::AtHome); }), 1.2, kSlack);
}

TEST_F(ScreenFlow, TooFewIconsIsAnErrorNotAStrayRead) {
    Launch(12);
    Scene().allIcons.resize(10);
    EXPECT_THROW(TapPlay(), std::out_of_range);
}

}  // namespace
}  // namespace mt::testing
