// Building a level's board from the level document and the cell pool.
#include <string>

#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

// Starts a whole game on a small level document, lets its clock run and checks the board that
// appears. Stored values such as the level and stage go into prefs before LoadGame, and time must
// then pass, because the build comes 0.25 s after the start frame. Main() then gives the cells in
// play, the target and the labels, while Levels() gives the mapped level number, the stages and
// the cell pool. The last test drives CreateLevel directly on the shipped document instead of
// waiting for a launch.
std::string TestDocument() { return TestLevelDocument(); }

class BoardBuilding : public GameFixture {
protected:
    // Gathers the star objects by child index, so stars[i] stands for stage i. Hidden stars come
    // back too, which is why the resumed level sees seven while three are in use.
    std::vector<SceneObject*> Stars() {
        std::vector<SceneObject*> out;
        for (int i = 0; i < Main().scene.stageStars->ChildCount(); ++i) out.push_back(Main().scene.stageStars->Child(i));
        return out;
    }
};

TEST_F(BoardBuilding, TheLaunchBuildsTheStoredLevelAQuarterSecondAfterStart) {
    LoadGame(TestDocument());
    Step(15);
    EXPECT_TRUE(Main().allBlocks.empty());
    Step();  // 0.25 s after the start frame
    // Numbers() lists the ten playable cells in reading order and leaves the two gaps out, so the
    // 4 from the fourth column comes third here.
    EXPECT_EQ(Numbers(), (std::vector<int>{2, 0, 4, 0, 0, 0, 0, 2, 0, 2}));
    EXPECT_EQ(Main().scene.level->GetComponent<GridLayout>()->columns, 4);
    EXPECT_EQ(Main().scene.level->ChildCount(), 12);  // the two gaps are on the board too
    EXPECT_EQ(Levels().stages, 1);
    EXPECT_EQ(Main().targetScore, 300);
    EXPECT_EQ(Main().scene.progressTxt->Text(), "300");
    EXPECT_EQ(Main().levelNumber, 0);
    EXPECT_EQ(Main().scene.highScoreText->Text(), "<size=75%>Tutorial <size=100%>\n0");
    // Gaps are hidden: no collider, invisible, flat for good.
    SceneObject* gap = Main().scene.level->Child(2);
    EXPECT_FALSE(gap->GetComponent<BoxCollider2D>()->enabled);
    EXPECT_EQ(gap->GetComponent<SpriteRenderer>()->color.a, 0);
    // The playable cells grow from flat to 0.93 over 0.2 s.
    EXPECT_EQ(Main().allBlocks[0]->transform.localScale.y, 0);
    RunSeconds(0.2);
    EXPECT_EQ(Main().allBlocks[0]->transform.localScale, (Vec3{0.93f, 0.93f, 0.93f}));
    EXPECT_EQ(gap->transform.localScale.y, 0);
    // Laid out in reading order, one unit apart, centred (4 columns: half units).
    EXPECT_EQ(Main().scene.level->Child(0)->transform.localPosition, (Vec3{-1.5f, 1, 0}));
    EXPECT_EQ(Main().scene.level->Child(11)->transform.localPosition, (Vec3{1.5f, -1, 0}));
}

TEST_F(BoardBuilding, LevelNumbersPastTheDocumentCycleFromLevelSeven) {
    prefs.SetInt("lvl", 12);
    LoadGame(TestDocument());
    RunSeconds(0.3);
    EXPECT_EQ(Main().levelNumber, 12);  // the player's number stays
    // The cycle is five levels long here: 12 - 5 = 7, and the 20 of the next test goes to 15 and
    // then 10.
    EXPECT_EQ(Levels().levelNum, 7);
    EXPECT_EQ(Levels().stages, 2);
    EXPECT_EQ(Main().targetScore, 200);
    EXPECT_EQ(Main().scene.highScoreText->Text(), "<size=75%>Level <size=100%>\n12");
    EXPECT_EQ(Numbers(), (std::vector<int>{2, 0, 0, 2, 0, 0, 0}));
}

TEST_F(BoardBuilding, AResumedLevelLightsThePassedStarsAndReadsTheStageTimes) {
    prefs.SetInt("update", 8);
    prefs.SetInt("lvl", 20);  // maps to level 10: three stages
    prefs.SetInt("stageAt", 2);
    prefs.SetInt("S0", 5);
    prefs.SetInt("S1", 6);
    prefs.SetInt("S2", 7);
    LoadGame(TestDocument());
    RunSeconds(0.3);
    EXPECT_EQ(Levels().levelNum, 10);
    EXPECT_EQ(Levels().stages, 3);
    EXPECT_EQ(Levels().currentStage, 2);
    EXPECT_EQ(Levels().stageTimes, (std::vector<int>{5, 6, 7}));
    // Stages count from 0, so stage 2 is the third, after the standard targets 200 and 400.
    EXPECT_EQ(Main().targetScore, 600);
    const auto stars = Stars();
    ASSERT_EQ(stars.size(), 7u);
    const Color yellow{1, 0.92f, 0.016f, 1};
    EXPECT_EQ(stars[0]->GetComponent<UIImage>()->color, yellow);
    EXPECT_EQ(stars[1]->GetComponent<UIImage>()->color, yellow);
    EXPECT_EQ(stars[2]->GetComponent<UIImage>()->color, kWhite);
    EXPECT_TRUE(stars[2]->ActiveSelf());
    EXPECT_FALSE(stars[3]->ActiveSelf());
    EXPECT_FALSE(stars[6]->ActiveSelf());
}

TEST_F(BoardBuilding, AnOldDataLayoutDoesNotResumeTheSavedStage) {
    prefs.SetInt("lvl", 20);
    prefs.SetInt("stageAt", 2);  // no "update" = 8: saved by an older layout
    LoadGame(TestDocument());
    RunSeconds(0.3);
    EXPECT_EQ(Levels().currentStage, 0);
    EXPECT_EQ(Levels().stageTimes, (std::vector<int>{0}));
    EXPECT_EQ(Main().targetScore, 200);
}

TEST_F(BoardBuilding, TheBackgroundColourFollowsTheUnmappedLevelNumber) {
    prefs.SetInt("lvl", 12);
    LoadGame(TestDocument());
    RunSeconds(0.5);  // built at 0.25 s, then a 0.2 s colour tween
    const auto& day = Main().scene.dayBGCols;
    ASSERT_FALSE(day.empty());
    EXPECT_EQ(Main().newBGDayCol, day[12 % day.size()]);
    EXPECT_EQ(Main().scene.newBG->GetComponent<SpriteRenderer>()->color, day[12 % day.size()]);
}

TEST_F(BoardBuilding, TheShippedDocumentBuildsEveryLevelWithinThePool) {
    LoadGame();
    RunSeconds(0.3);
    // Three numbers past the end make CreateLevel build wrapped levels as well.
    for (int n = 0; n < Levels().levelsCount + 3; ++n) {
        Levels().levelNum = n;
        Levels().CreateLevel();
        EXPECT_FALSE(Main().allBlocks.empty()) << "level " << n;
        // A new board must first hand back the cells of the one before: pool and board together
        // hold 100, enough for 10 x 10. A cell lost in one build would show in this sum.
        EXPECT_EQ(Levels().pool->ChildCount() + Main().scene.level->ChildCount(), 100) << "level " << n;
    }
    // A failure the engine catches ends up as a log line and not as a crash, so the log is
    // searched too.
    for (const auto& line : engine.Log().Take()) {
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace mt::testing
