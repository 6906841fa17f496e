// Stages and levels: the carried surplus, the level routine's timeline, the rate popup, the
// stage clock and the tip of level 4.
#include <string>

#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

class Stages : public GameFixture {
protected:
    // Plays level number `lvl` of the test document as after a first turn.
    void PlayLevel(int lvl) {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", lvl);
        LoadGame(TestLevelDocument());
        RunSeconds(0.3);
        Main().initialise = false;  // the first end of turn has run
        Main().gameScreen = GameScreen::AtPlay;
    }
    // Frames from now until the next board is built (CreateLevel leaves one stage time entry).
    int FramesUntilNextBoard(int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            Step();
            if (Levels().stageTimes.size() == 1 && Levels().currentStage == 0 && built_ != Main().allBlocks) return frame;
        }
        return -1;
    }
    std::vector<Cell*> built_;
};

TEST_F(Stages, TheSurplusOfAStageCarriesIntoTheNext) {
    PlayLevel(12);  // 200, 400
    ASSERT_EQ(Levels().stages, 2);
    Main().scores = 260;
    Levels().NextStage();
    EXPECT_EQ(Levels().currentStage, 1);
    EXPECT_EQ(Levels().stageTimes.size(), 2u);
    Step(18);
    EXPECT_EQ(Main().scores, 260);  // still the pause between stages
    Step();                         // 0.3 s after the stage was reached
    EXPECT_EQ(Main().scores, 60);
    EXPECT_EQ(Main().targetScore, 400);
    EXPECT_EQ(Main().scene.scoreText->Text(), "60");
    EXPECT_EQ(Main().scene.progressTxt->Text(), "400");
    RunSeconds(0.45);  // the bar follows after 0.1 s, over 0.3 s
    EXPECT_FLOAT_EQ(Main().scene.progressBar->fillAmount, 60.0f / 400.0f);
}

struct Timeline {
    int levelNumber;
    int stages;
    int buildFrame;  // 3.3 s or 4.3 s after the last target
};

class StagesTimeline : public Stages, public ::testing::WithParamInterface<Timeline> {};
void PrintTo(const Timeline& t, std::ostream* os) { *os << t.stages << " stages"; }

TEST_P(StagesTimeline, TheNextBoardIsBuiltOnTime) {
    const Timeline& t = GetParam();
    PlayLevel(t.levelNumber);
    prefs.SetInt("rated", 1);  // no rate popup on the way
    ASSERT_EQ(Levels().stages, t.stages);
    Levels().currentStage = t.stages - 1;
    Levels().stageTimes.assign(static_cast<std::size_t>(t.stages), 3);
    prefs.SetInt("scoreMem", 99);
    built_ = Main().allBlocks;
    Levels().NextStage();
    EXPECT_EQ(Main().levelNumber, t.levelNumber + 1);
    EXPECT_EQ(prefs.GetInt("lvl"), t.levelNumber + 1);  // stored at once
    EXPECT_EQ(FramesUntilNextBoard(400), t.buildFrame);
    EXPECT_EQ(prefs.GetInt("scoreMem"), 0);
    EXPECT_EQ(prefs.GetInt("S2"), 0);
}

// 0.2 s, then 1.3 s (2.3 s from five stages on), then the 1.8 s shake.
INSTANTIATE_TEST_SUITE_P(Levels, StagesTimeline,
                         ::testing::Values(Timeline{20, 3, 198}, Timeline{50, 5, 258}));

TEST_F(Stages, TheRatePopupComesOnceFromLevelThirty) {
    PlayLevel(29);
    Levels().currentStage = Levels().stages - 1;
    built_ = Main().allBlocks;
    Levels().NextStage();  // level 30 begins: the popup instead of the board
    RunSeconds(4.5);
    EXPECT_EQ(prefs.GetInt("rated"), 1);
    EXPECT_TRUE(Main().scene.ratePopup->ActiveSelf());
    EXPECT_EQ(Main().scene.ratePopup->transform.localScale.x, 1);
    EXPECT_EQ(Main().scene.rateText2->Text(), "Congrats!\nLevel 29 completed");
    EXPECT_EQ(Main().allBlocks, built_);  // no new board until the popup closes
    // The next completion builds its board as usual.
    Levels().CreateLevel();
    Levels().currentStage = Levels().stages - 1;
    built_ = Main().allBlocks;
    Main().scene.rateText2->SetText("");
    Levels().NextStage();
    EXPECT_GT(FramesUntilNextBoard(400), 0);
    EXPECT_EQ(Main().scene.rateText2->Text(), "");
}

TEST_F(Stages, TheStageClockWaitsForPointsPastLevelNine) {
    PlayLevel(11);
    RunSeconds(2.5);
    EXPECT_EQ(Levels().stageTimes.at(0), 0);
    Main().scores = 10;
    RunSeconds(2.05);
    EXPECT_EQ(Levels().stageTimes.at(0), 2);
}

TEST_F(Stages, OnEarlyLevelsTheClockRunsFromTheFirstFrame) {
    PlayLevel(3);
    RunSeconds(3.05);
    EXPECT_EQ(Levels().stageTimes.at(0), 3);
}

TEST_F(Stages, ATouchTakesTheTipOfLevelFourDown) {
    prefs.SetInt("lvl", 4);
    LoadGame(TestLevelDocument());
    RunSeconds(0.3);
    ASSERT_TRUE(Levels().tipActive);
    RunSeconds(0.5);
    EXPECT_EQ(Levels().tip_1->transform.localScale.x, 1);
    TouchDown({0, -8});
    RunSeconds(0.3);
    EXPECT_FALSE(Levels().tipActive);
    EXPECT_FALSE(Levels().tip_1->ActiveSelf());
    EXPECT_EQ(engine.TweenCore().Count("tip"), 0);
}

}  // namespace
}  // namespace mt::testing
