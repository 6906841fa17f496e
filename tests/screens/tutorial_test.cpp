// The tutorial finger (which levels show it, level 3's walk from column to column, how it goes
// away) and the how-to-play panel with the targets it locks while it animates.
#include <array>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

constexpr float kEps = 1e-4f;
constexpr int kLevel0Id = 5;
constexpr int kLevel2And3Id = 6;
constexpr std::array<float, 3> kColumnX = {-1.67f, 0.33f, 2.33f};
constexpr float kColumnTopY = 0.76f;

class Tutorial : public GameFixture {
protected:
    void SetUp() override {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", 12);  // past the daily challenge's first level: its board shows at home
        LoadGame(TestLevelDocument());
        RunSeconds(0.3);
        ASSERT_EQ(Main().gameScreen, GameScreen::AtHome);
    }

    SceneObject& Finger() { return *Main().scene.finger; }
    float FingerAlpha() { return Finger().GetComponent<SpriteRenderer>()->color.a; }
    int Count(int id) { return engine.TweenCore().Count(id); }
    // The start cells of this turn's paths, one per number.
    void StartPathsOn(const std::vector<int>& numbers) {
        Main().startBlocks.clear();
        for (int number : numbers) {
            SceneObject& cell = engine.CreateObject("start" + std::to_string(number));
            cell.AddComponent<blockScript>().number = number;
            Main().startBlocks.push_back(&cell);
        }
    }
    void PutFingerAt(float x) { Finger().transform.localPosition = {x, kColumnTopY, 0}; }
    void ExpectFingerAtColumn(std::size_t column) {
        const Vec3 at = Finger().transform.localPosition;
        EXPECT_EQ(at.x, kColumnX.at(column));
        EXPECT_NEAR(at.y, kColumnTopY, kEps);
        EXPECT_EQ(at.z, 0.0f);
    }
};

// ---- Which levels show the finger, and how

TEST_F(Tutorial, TheFingerShowsOnLevels0To3ButNot1AndStacksNoSecondTween) {
    struct Case {
        int level;
        int expectedId;  // 0: no finger
    };
    for (const Case c : {Case{0, kLevel0Id}, Case{1, 0}, Case{2, kLevel2And3Id},
                         Case{3, kLevel2And3Id}, Case{4, 0}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        engine.TweenCore().Kill(kLevel0Id);
        engine.TweenCore().Kill(kLevel2And3Id);
        Finger().GetComponent<SpriteRenderer>()->color.a = 0;
        Finger().transform.localPosition = {-1.5f, 0, 0};
        Main().levelNumber = c.level;

        Main().TutorialHelp();
        RunSeconds(0.3);
        if (c.expectedId == 0) {
            EXPECT_EQ(FingerAlpha(), 0.0f);
            EXPECT_EQ(Count(kLevel0Id) + Count(kLevel2And3Id), 0);
            continue;
        }
        EXPECT_NEAR(FingerAlpha(), 1.0f, kEps);
        EXPECT_EQ(Count(c.expectedId), 1);
        // Shown already: a second call leaves the running loop alone.
        Main().TutorialHelp();
        Step();
        EXPECT_EQ(Count(kLevel0Id) + Count(kLevel2And3Id), 1);
    }
}

TEST_F(Tutorial, Level0SwipesAlongTheRowFromWhereTheFingerStandsAndStartsOver) {
    Main().levelNumber = 0;
    Main().TutorialHelp();
    RunSeconds(1.0);
    const Vec3 during = Finger().transform.localPosition;
    EXPECT_GT(during.x, -1.5f);
    EXPECT_LT(during.x, 1.9f);
    EXPECT_EQ(during.y, 0.0f);
    // 0.1 s delay and 1.6 s of swipe: just past it the finger is back near the start.
    RunSeconds(0.75);
    EXPECT_LT(Finger().transform.localPosition.x, -1.0f);
}

// ---- Level 3: the swipe walks to a column no path of this turn has used

TEST_F(Tutorial, Level3FingerMovesToTheNextColumnWhoseNumberNoPathStartedOn) {
    // Column k is the trail of 2 << k: 2, 4, 8.
    struct Case {
        std::size_t from;
        std::vector<int> startNumbers;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {0, {}, 1},  {0, {2}, 1},    {0, {4}, 2}, {0, {4, 8}, 0}, {0, {8, 4, 2}, 0}, {1, {}, 2},
        {1, {8}, 0}, {1, {8, 2}, 1}, {2, {}, 0},  {2, {2}, 1},    {2, {2, 4}, 2},    {2, {4}, 0},
    };
    Main().levelNumber = 3;
    for (const Case& c : cases) {
        std::string numbers;
        for (int n : c.startNumbers) numbers += std::to_string(n) + " ";
        SCOPED_TRACE("from column " + std::to_string(c.from) + ", paths start on: " + numbers);
        StartPathsOn(c.startNumbers);
        PutFingerAt(kColumnX.at(c.from));
        Main().MoveFingerLevel3();
        ExpectFingerAtColumn(c.expected);
    }
}

TEST_F(Tutorial, Level3FingerOffEveryColumnStaysPut) {
    StartPathsOn({});
    for (float x : {0.0f, -1.6700001f, 2.34f}) {
        Finger().transform.localPosition = {x, 0.1f, 0.5f};
        Main().MoveFingerLevel3();
        EXPECT_EQ(Finger().transform.localPosition.x, x);
        EXPECT_EQ(Finger().transform.localPosition.y, 0.1f);
        EXPECT_EQ(Finger().transform.localPosition.z, 0.5f);
    }
}

TEST_F(Tutorial, Level3SwipeRunsDownAColumnAndTheNextLoopRunsDownTheNext) {
    Main().levelNumber = 3;
    StartPathsOn({4});  // the 4 has been swiped: after column 0 comes column 2
    Main().TutorialHelp();
    ExpectFingerAtColumn(0);
    RunSeconds(0.5);
    EXPECT_EQ(Finger().transform.localPosition.x, kColumnX[0]);
    EXPECT_LT(Finger().transform.localPosition.y, kColumnTopY - 0.5f);  // on its way down
    RunSeconds(0.6);
    EXPECT_EQ(Finger().transform.localPosition.x, kColumnX[2]);
    RunSeconds(0.5);
    EXPECT_EQ(Finger().transform.localPosition.x, kColumnX[2]);
    EXPECT_LT(Finger().transform.localPosition.y, kColumnTopY - 0.5f);
    EXPECT_EQ(Count(kLevel2And3Id), 1);
}

// ---- The end of the demonstration

TEST_F(Tutorial, ResolvingPathsHidesAShownFingerAndStopsItsLoop) {
    struct Case {
        int level;
        bool isShownFirst;  // the fade-in has ended before the paths resolve
        int id;
        bool isStopped;
    };
    // Level 2 always ends it; levels 0 and 3 only once the finger is shown.
    const Case cases[] = {{0, true, kLevel0Id, true},     {0, false, kLevel0Id, false},
                          {2, true, kLevel2And3Id, true}, {2, false, kLevel2And3Id, true},
                          {3, true, kLevel2And3Id, true}, {3, false, kLevel2And3Id, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) +
                     (c.isShownFirst ? ", shown" : ", fading in"));
        engine.TweenCore().KillAll();
        Finger().GetComponent<SpriteRenderer>()->color.a = 0;
        Main().levelNumber = c.level;
        Main().TutorialHelp();
        if (c.isShownFirst) RunSeconds(0.3);
        Main().EndTutorialHelp();
        RunSeconds(0.3);
        EXPECT_EQ(Count(c.id), c.isStopped ? 0 : 1);
        EXPECT_NEAR(FingerAlpha(), c.isStopped ? 0.0f : 1.0f, kEps);
    }
}

// ---- How to play

class HowToPlayPanel : public Tutorial {
protected:
    void TapHelp() {
        const Vec3 at = Main().scene.allIcons.at(4)->Position();
        Tap({at.x, at.y});
    }
    SceneObject& Panel() { return *Main().scene.howToPlayPanel; }
    SceneObject& Daily() { return game->Daily().Object(); }
    // Steps until the help target is free again; the seconds that took (-1 if it never is).
    double SecondsUntilHelpUnlocked() {
        for (int frame = 1; frame <= 120; ++frame) {
            Step();
            if (Main().canPressHelp) return frame * kFrame;
        }
        return -1;
    }
    void ExpectPageAlpha(float alpha) {
        EXPECT_NEAR(Panel().GetComponent<UIImage>()->color.a, alpha == 0 ? 0 : 0.9f, kEps);
        EXPECT_NEAR(Main().scene.howTo1->GetComponent<TextLabel>()->color.a, alpha, kEps);
        EXPECT_NEAR(Main().scene.howTo2->GetComponent<TextLabel>()->color.a, alpha, kEps);
        for (SceneObject* square : Main().scene.howToSquares) {
            EXPECT_NEAR(square->GetComponent<SpriteRenderer>()->color.a, alpha, kEps);
            // Its number and the trail under it come and go with it.
            for (SceneObject* part : square->Children()) {
                if (auto* label = part->GetComponent<TextLabel>()) EXPECT_NEAR(label->color.a, alpha, kEps);
                if (auto* sprite = part->GetComponent<SpriteRenderer>()) EXPECT_NEAR(sprite->color.a, alpha, kEps);
            }
        }
    }
};

TEST_F(HowToPlayPanel, OpeningLocksHelpUntilTheTextsAreInAndLeaderboardUntilItCloses) {
    ASSERT_TRUE(Main().canPressHelp);
    ASSERT_TRUE(Main().canPressLeaderboard);
    TapHelp();
    EXPECT_TRUE(Main().isHowToPlay);
    EXPECT_TRUE(Panel().ActiveSelf());
    EXPECT_FALSE(Main().canPressHelp);
    EXPECT_FALSE(Main().canPressLeaderboard);
    EXPECT_EQ(Daily().transform.localScale.x, 0.0f);

    // A second tap while it opens does nothing.
    TapHelp();
    EXPECT_TRUE(Main().isHowToPlay);

    EXPECT_NEAR(SecondsUntilHelpUnlocked(), 0.7 - 4 * kFrame,
                2 * kFrame);                   // counted from the first tap's frame
    EXPECT_FALSE(Main().canPressLeaderboard);  // stays locked while the panel is up
    ExpectPageAlpha(1);

    // Closing: locked again until the panel's 0.2 s fade has ended.
    TapHelp();
    EXPECT_FALSE(Main().isHowToPlay);
    EXPECT_FALSE(Main().canPressHelp);
    EXPECT_FALSE(Main().canPressLeaderboard);
    EXPECT_TRUE(Panel().ActiveSelf());
    EXPECT_NEAR(SecondsUntilHelpUnlocked(), 0.2 - 2 * kFrame, 2 * kFrame);
    EXPECT_FALSE(Panel().ActiveSelf());
    EXPECT_TRUE(Main().canPressLeaderboard);
    ExpectPageAlpha(0);
    RunSeconds(0.1);
    EXPECT_NEAR(Daily().transform.localScale.x, 1.0f, kEps);  // the daily board comes back
}

TEST_F(HowToPlayPanel, BackKeyClosesAnOpenPanelOnlyOnceItHasFinishedOpening) {
    TapHelp();
    PressKey(Key::Escape);  // still opening: ignored
    EXPECT_TRUE(Main().isHowToPlay);
    ASSERT_GT(SecondsUntilHelpUnlocked(), 0);
    PressKey(Key::Escape);
    EXPECT_FALSE(Main().isHowToPlay);
    RunSeconds(0.3);
    EXPECT_FALSE(Panel().ActiveSelf());
    EXPECT_TRUE(Main().canPressHelp);
    EXPECT_TRUE(Main().canPressLeaderboard);
    EXPECT_FALSE(app.IsQuitRequested());
}

}  // namespace
}  // namespace mt::testing
