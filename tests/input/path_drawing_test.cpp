// Drawing paths: start, extend, take back, lift and commit, the long press, tile selection.
#include <algorithm>

#include "tests/input/play_fixture.h"

namespace mt::testing {
namespace {

class PathDrawing : public PlayFixture {};

TEST_F(PathDrawing, ATapOnALoneBlockThenALiftCommitsNothing) {
    Down(0);
    EXPECT_EQ(Main().pathNumber, 2);
    EXPECT_EQ(Fill(0), Main().scene.pathingCol);
    TouchUp();
    EXPECT_TRUE(Main().completedPaths.empty());
    EXPECT_TRUE(Main().livePath.empty());
    EXPECT_EQ(Fill(0), Main().FillColour(2));
    EXPECT_TRUE(BlockOf(At(0)).isFree);
    EXPECT_EQ(Main().pathNumber, 0);
}

TEST_F(PathDrawing, ATwoToTwoPathThroughEmptyCellsIsCommittedWhole) {
    Path({0, 1, 4, 5, 8, 9});  // 2, 0, 0, 0, 0, 2
    ASSERT_EQ(Main().completedPaths.size(), 1u);
    EXPECT_EQ(Indices(Main().completedPaths[0]), (std::vector<int>{0, 1, 4, 5, 8, 9}));
    EXPECT_EQ(Indices(Main().startBlocks), (std::vector<int>{0}));
    EXPECT_TRUE(BlockOf(At(0)).isPathStart);
    EXPECT_TRUE(BlockOf(At(9)).isPathEnd);
    for (int i : {0, 1, 4, 5, 8, 9}) {
        EXPECT_EQ(Fill(i), Main().scene.completedPathCol) << i;
        EXPECT_FALSE(BlockOf(At(i)).isFree) << i;
        EXPECT_EQ(Main().ConnectorOf(At(i))->color, Main().scene.completedPathCol) << i;
    }
}

TEST_F(PathDrawing, ACombineThenComboPathKeepsItsSegmentsAndTrimsTheTail) {
    // 2, 0, 2 along the bottom row, then up and right through empty cells to the 4.
    Down(9);
    Move(8);
    Move(7);  // merge: now looking for 4
    Move(4);
    Move(5);
    Move(6);
    Move(2);  // merge with the 4: a combo segment [4, 5, 6, 2]
    TouchUp();
    ASSERT_EQ(Main().completedPaths.size(), 1u);
    EXPECT_EQ(Indices(Main().completedPaths[0]), (std::vector<int>{9, 8, 7}));
    ASSERT_EQ(Main().allComboPaths[0].size(), 1u);
    EXPECT_EQ(Indices(Main().allComboPaths[0][0]), (std::vector<int>{4, 5, 6, 2}));
    EXPECT_EQ(Indices(Main().comboBlocks[0]), (std::vector<int>{2}));
    EXPECT_EQ(Main().allComboPaths.size(), 14u);
}

TEST_F(PathDrawing, TheTailAfterTheLastMergeIsTrimmedOnLift) {
    Down(9);
    Move(8);
    Move(7);  // merge
    Move(4);  // an empty cell after the last merge
    TouchUp();
    EXPECT_EQ(Indices(Main().completedPaths.at(0)), (std::vector<int>{9, 8, 7}));
    EXPECT_TRUE(BlockOf(At(4)).isFree);
    EXPECT_EQ(Fill(4), kWhite);
}

TEST_F(PathDrawing, TakingBackTheFirstMergeDropsItsSnapshotAndHalvesTheNumber) {
    Down(9);
    Move(8);
    Move(7);
    EXPECT_EQ(Main().pathNumber, 4);
    ASSERT_EQ(Main().completedPaths.size(), 1u);
    Move(8);  // back onto the cell before the last
    EXPECT_EQ(Main().pathNumber, 2);
    EXPECT_TRUE(Main().completedPaths.empty());
    EXPECT_EQ(Indices(Main().livePath), (std::vector<int>{9, 8}));
    EXPECT_EQ(Fill(7), Main().FillColour(2));
    EXPECT_TRUE(BlockOf(At(7)).isFree);
}

struct RefusedCase {
    const char* what;
    std::vector<int> path;  // the last step is refused
    std::vector<int> live;  // the live path after it
};

class PathRefused : public PathDrawing, public ::testing::WithParamInterface<RefusedCase> {};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

TEST_P(PathRefused, TheLivePathStaysAsItWas) {
    const auto& c = GetParam();
    Down(c.path.front());
    for (std::size_t i = 1; i < c.path.size(); ++i) Move(c.path[i]);
    EXPECT_EQ(Indices(Main().livePath), c.live);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PathRefused,
    ::testing::Values(RefusedCase{"diagonal", {0, 4}, {0}},
                      RefusedCase{"skipping a cell", {0, 3, 5}, {0, 3}},
                      RefusedCase{"starting on an empty cell", {3, 4}, {}},
                      RefusedCase{"onto a different number", {9, 8, 7, 4, 1, 0}, {9, 8, 7, 4, 1}},
                      RefusedCase{"onto its own path", {9, 8, 5, 4, 7, 8}, {9, 8, 5, 4, 7}}));

TEST_F(PathDrawing, AHoldOfMoreThanAQuarterSecondTakesAPathBack) {
    Path({9, 8, 7});
    ASSERT_EQ(Main().completedPaths.size(), 1u);
    Down(8);
    RunSeconds(0.2);
    EXPECT_EQ(Main().completedPaths.size(), 1u);  // not yet
    TouchUp();
    EXPECT_EQ(Main().completedPaths.size(), 1u);  // lifted before 0.25 s: nothing
    Down(8);
    RunSeconds(0.3);
    EXPECT_TRUE(Main().completedPaths.empty());  // while the finger is still down
    EXPECT_TRUE(Main().startBlocks.empty());
    EXPECT_EQ(Main().allComboPaths.size(), 14u);
    for (int i : {7, 8, 9}) EXPECT_TRUE(BlockOf(At(i)).isFree) << i;
    EXPECT_EQ(Fill(9), Main().FillColour(2));
    EXPECT_FALSE(BlockOf(At(7)).isPathEnd);
    TouchUp();
}

TEST_F(PathDrawing, ACancelledTouchEndsTheLivePathAsALiftWould) {
    Down(9);
    Move(8);
    Move(7);
    engine.GetInput().PointerCancel(0);
    Step();
    EXPECT_EQ(Main().pathNumber, 0);
    EXPECT_TRUE(Main().livePath.empty());
    EXPECT_EQ(Main().completedPaths.size(), 1u);
}

TEST_F(PathDrawing, APauseOrALevelChangeUnderTheFingerForgetsThePathItWasDrawing) {
    Main().movingComplete = true;  // a turn has resolved before: a pause drops the drawn paths
    const Vec2 next = TouchPointOf(3);
    for (int round = 0; round < 2; ++round) {
        Down(9);
        Move(8);
        Move(7);
        if (round == 0) {
            game->OnPause();
        } else {
            Main().ClearForNextLevel();
        }
        EXPECT_TRUE(Main().livePath.empty());
        EXPECT_EQ(Main().pathNumber, 0);
        TouchMove(next);  // the finger goes on: nothing is drawn
        TouchUp();
        EXPECT_TRUE(Main().completedPaths.empty());
        EXPECT_TRUE(Main().startBlocks.empty());
        if (round == 0) {
            for (Cell* cell : Main().allBlocks) EXPECT_TRUE(BlockOf(cell).isFree);
        }
    }
}

TEST_F(PathDrawing, SelectingTilesAfterABoughtContinue) {
    Main().rewardedAd = true;
    Down(0);
    TouchUp();
    EXPECT_EQ(Indices(Main().changeTiles), (std::vector<int>{0}));
    EXPECT_EQ(Fill(0), Main().scene.pathingCol);
    Down(0);  // again: deselected
    TouchUp();
    EXPECT_TRUE(Main().changeTiles.empty());
    EXPECT_EQ(Fill(0), Main().FillColour(2));
    Down(0);
    TouchUp();
    Down(2);  // the second tile starts the removal at once
    EXPECT_TRUE(Main().changeTiles.empty());
    EXPECT_FALSE(Main().rewardedAd);
    TouchUp();
}

TEST_F(PathDrawing, ABoughtContinuesChoiceOfTilesEndsWithItsBoard) {
    // Going home with one tile chosen: the choice goes (nothing was paid) and the tile gets its
    // colour back, so the next board's first taps draw paths instead of removing tiles there.
    Main().rewardedAd = true;
    Down(0);
    TouchUp();
    ASSERT_EQ(Main().changeTiles.size(), 1u);
    Main().BackToMenu();
    EXPECT_FALSE(Main().rewardedAd);
    EXPECT_TRUE(Main().changeTiles.empty());
    EXPECT_EQ(Fill(0), Main().FillColour(2));
    // A reset of the lost level ends it too.
    Main().gameScreen = GameScreen::AtPlay;
    Main().rewardedAd = true;
    Main().hasLost = true;
    engine.StartRoutine(Main().ResetMap(), &Main());
    EXPECT_FALSE(Main().rewardedAd);
}

}  // namespace
}  // namespace mt::testing

namespace mt::testing {
namespace {

// Three rows of ten 2s: room for fifteen two-cell paths.
class FourteenPaths : public GameFixture {
protected:
    void SetUp() override {
        std::string doc = "#0|40|300\n";
        for (int r = 0; r < 3; ++r) doc += "2 2 2 2 2 2 2 2 2 2 \n";
        LoadToPlay(doc + "\n");
    }
    void Pair(int k) {
        TouchDown(TouchPointOf(2 * k));
        TouchMove(TouchPointOf(2 * k + 1));
        TouchUp();
    }
};

TEST_F(FourteenPaths, TheFourteenthCommittedPathResolvesTheTurnAtOnce) {
    for (int k = 0; k < 13; ++k) Pair(k);
    EXPECT_EQ(Main().completedPaths.size(), 13u);
    Pair(13);
    EXPECT_FALSE(Main().movingFinished);  // the turn resolves: no 15th path can start
    EXPECT_EQ(Main().completedPaths.size(), 14u);
    EXPECT_EQ(Main().allComboPaths.size(), 14u);
    RunSeconds(14 * 0.6 + 1);
    EXPECT_TRUE(Main().movingFinished);
    EXPECT_TRUE(Main().completedPaths.empty());
}

}  // namespace
}  // namespace mt::testing

namespace mt::testing {
namespace {

class LastPath : public GameFixture {};

TEST_F(LastPath, WhenNoFurtherPathRemainsTheLiftResolvesTheTurn) {
    LoadToPlay("#0|40|300\n2 0 2 \n\n");
    TouchDown(TouchPointOf(0));
    TouchMove(TouchPointOf(1));
    TouchMove(TouchPointOf(2));
    TouchUp();
    EXPECT_FALSE(Main().isLegalMove);
    EXPECT_FALSE(Main().movingFinished && !Main().completedPaths.empty());  // handed to the resolution
}

}  // namespace
}  // namespace mt::testing
