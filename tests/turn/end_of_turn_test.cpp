// The end of the turn: the board settles, new 2s spawn past the tutorial, the search runs.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/seeded_random.h"
#include "tests/support/game_fixture.h"

namespace mt::testing {
namespace {

class EndOfTurn : public GameFixture {
protected:
    // Plays a one-level document (rows as the document writes them) as level number `lvl`;
    // level numbers above 5 are past the tutorial.
    void Play(const std::vector<std::string>& rows, int lvl = 6) {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", lvl);
        std::string doc = "#0|40|100000\n";
        for (const std::string& row : rows) doc += row + " \n";
        LoadToPlay(doc + "\n");
        Main().initialise = false;
    }
    int Cells() { return static_cast<int>(Main().allBlocks.size()); }
    int Numbered() {
        const std::vector<int> n = Numbers();
        return static_cast<int>(std::count_if(n.begin(), n.end(), [](int v) { return v >= 1; }));
    }
    // Puts numbers on the first cells of the board, as a kept board would have them.
    void Fill(int count, int number = 8) {
        for (int i = 0; i < count; ++i) BlockOf(At(i)).SetNumber(number);
    }
    // As if a turn's paths had just resolved.
    void PathsResolved() { Main().completedPaths.push_back({At(0)}); }
    Color FillOf(int i) { return At(i)->GetComponent<SpriteRenderer>()->color; }
    std::string Label(int i) { return BlockOf(At(i)).numText->Text(); }
    // Whether the move search ran (every search zeroes the idle-hint counter).
    bool DidSearch() { return Main().helpShakeTimer == 0; }
};

TEST_F(EndOfTurn, AResolvedTurnEmptiesThePathAndSpawnsThreeTwos) {
    // 8 8 stay untouched: a path always remains, whatever the spawn.
    Play({"2 0 0 2 8 8", "0 0 0 0 0 0"});
    const auto where = [&](int i) { return TouchPointOf(i); };
    Main().isLegalMove = true;  // what the search says of this board (8 8), now and later
    TouchDown(where(0));
    for (int i : {1, 2, 3}) TouchMove(where(i));
    TouchUp();
    ASSERT_EQ(Main().completedPaths.size(), 1u);
    // Resolved as the go button does it.
    Main().movingFinished = false;
    Main().movingComplete = false;
    Main().BlocksMove();
    RunSeconds(1.0);
    ASSERT_TRUE(Main().movingFinished);

    EXPECT_EQ(BlockOf(At(3)).number, 4);  // the path's end
    // Every other cell is empty (the start cell too) but for the new 2s.
    int spawned = 0;
    for (int i = 0; i < Cells(); ++i) {
        blockScript& block = BlockOf(At(i));
        EXPECT_TRUE(block.isFree) << i;
        EXPECT_FALSE(block.isPathStart || block.isPathEnd) << i;
        if (i == 3 || i == 4 || i == 5) continue;
        if (block.number == 0) {
            EXPECT_EQ(Label(i), "") << i;
            EXPECT_EQ(FillOf(i), Main().EmptyCellColour()) << i;
            continue;
        }
        ++spawned;
        EXPECT_EQ(block.number, 2) << i;
        EXPECT_EQ(Label(i), "2") << i;
        EXPECT_EQ(FillOf(i), Main().blockColours.at(0)) << i;
        EXPECT_EQ(block.numText->color, Main().scene.dayNumberCol) << i;
    }
    EXPECT_EQ(spawned, 3);
    EXPECT_EQ(Main().fillCount, Numbered());
    EXPECT_EQ(Main().fillCount, 6);
    EXPECT_TRUE(Main().completedPaths.empty());
    EXPECT_TRUE(Main().startBlocks.empty());
    EXPECT_EQ(Main().comboMultiplier, 1);
    EXPECT_FALSE(Main().spawnSpaceSearching);
}

// How many 2s a settled board receives.
struct Spawning {
    const char* name;
    int level;
    int numbered;  // numbered cells of a board of 12 before the end of turn
    bool hasResolvedPaths;
    bool isReset;
    bool isInitialise;
    int spawned;
    int noOfBases;  // after spawning
};
void PrintTo(const Spawning& s, std::ostream* os) { *os << s.name; }

class EndOfTurnSpawning : public EndOfTurn, public ::testing::WithParamInterface<Spawning> {};

TEST_P(EndOfTurnSpawning, SpawnsAsManyAsFitAndTheTurnAllows) {
    const Spawning& s = GetParam();
    Play({"0 0 0 0 0 0", "0 0 0 0 0 0"}, s.level);
    Fill(s.numbered);
    if (s.hasResolvedPaths) PathsResolved();
    Main().isReset = s.isReset;
    Main().initialise = s.isInitialise;
    Main().isLegalMove = true;
    Main().TurnAction(false);
    EXPECT_EQ(Numbered() - s.numbered, s.spawned);
    const std::vector<int> n = Numbers();
    EXPECT_EQ(std::count(n.begin(), n.end(), 2), s.spawned);
    EXPECT_EQ(Main().fillCount, Numbered());
    EXPECT_EQ(Main().noOfBases, s.noOfBases);
    EXPECT_FALSE(Main().isReset);
    EXPECT_FALSE(Main().initialise);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndOfTurnSpawning,
    ::testing::Values(
        Spawning{"TenEmptyCells", 6, 2, true, false, false, 3, 3},
        Spawning{"TwoEmptyCells", 6, 10, true, false, false, 2, 2},
        Spawning{"OneEmptyCell", 6, 11, true, false, false, 1, 1},
        Spawning{"AFullBoard", 6, 12, true, false, false, 0, 1},
        // Without resolved paths (play entered, a level built) only a top-up to three.
        Spawning{"TopUpFromOne", 6, 1, false, false, false, 2, 3},
        Spawning{"TopUpOfAFullerBoard", 6, 5, false, false, false, 0, 3},
        Spawning{"AResetSpawnsAllThree", 6, 1, false, true, false, 3, 3},
        // Entering play with a kept board spawns nothing; an empty kept board gets three.
        Spawning{"KeptBoard", 6, 4, true, false, true, 0, 3},
        Spawning{"EmptyKeptBoard", 6, 0, false, false, true, 3, 3},
        Spawning{"TutorialLevelFive", 5, 2, true, false, false, 0, 3},
        Spawning{"TutorialLevelTwo", 2, 0, false, true, false, 0, 3}),
    [](const ::testing::TestParamInfo<Spawning>& info) { return std::string(info.param.name); });

TEST_F(EndOfTurn, TheSearchRunsAfterATurnOnLevelTwoAndPastTheTutorialOnly) {
    Play({"2 0 0 2 8 8"});
    for (int level = 0; level <= 7; ++level) {
        for (bool init : {false, true}) {
            Main().levelNumber = level;
            Main().isLegalMove = true;
            Main().helpShakeTimer = 50;
            Main().TurnAction(init);
            // Past the tutorial spawning searches on its own (zeroing the counter too), so a
            // level being built is only seen on the tutorial levels.
            if (init && level > 5) continue;
            const bool isSearchExpected = !init && (level == 2 || level > 5);
            EXPECT_EQ(DidSearch(), isSearchExpected) << "level " << level << (init ? " init" : "");
            EXPECT_TRUE(Main().movingFinished);
        }
    }
}

TEST_F(EndOfTurn, APathEndLeftUndoubledIsDoubledAndPassedCellsAreEmptied) {
    Play({"4 2 0 16"}, 1);
    blockScript& end = BlockOf(At(0));
    end.isPathEnd = true;
    end.isFree = false;
    blockScript& passed = BlockOf(At(1));  // still showing its number
    passed.isFree = false;
    passed.isPathStart = true;
    BlockOf(At(2)).isFree = false;  // an empty cell of the path
    Main().TurnAction(false);
    EXPECT_EQ(Numbers(), (std::vector<int>{8, 0, 0, 16}));
    EXPECT_EQ(Label(0), "8");
    EXPECT_EQ(FillOf(0), Main().FillColour(8));
    EXPECT_EQ(end.numText->color, Main().scene.numberTextLight);
    EXPECT_FALSE(end.isPathEnd);
    EXPECT_EQ(Label(1), "");
    EXPECT_EQ(FillOf(1), Main().EmptyCellColour());
    EXPECT_FALSE(passed.isPathStart);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(BlockOf(At(i)).isFree) << i;
    EXPECT_EQ(Main().fillCount, 2);  // tutorial: nothing spawns
}

TEST_F(EndOfTurn, EveryEmptyCellIsAsLikelyToReceiveANewTwo) {
    Play({"8 0 16 0 32 0 64 0 128 0"});
    std::vector<int> hits(10, 0);
    constexpr int kTurns = 600;
    for (int turn = 0; turn < kTurns; ++turn) {
        for (int i : {1, 3, 5, 7, 9}) BlockOf(At(i)).number = 0;
        PathsResolved();
        Main().isLegalMove = true;
        Main().TurnAction(false);
        for (int i = 0; i < 10; ++i) hits.at(static_cast<std::size_t>(i)) += BlockOf(At(i)).number == 2;
    }
    for (int i : {0, 2, 4, 6, 8}) EXPECT_EQ(hits.at(static_cast<std::size_t>(i)), 0) << i;
    // Three of five each turn: 360 expected per cell, give or take 12; 300 to 420 is five of those.
    for (int i : {1, 3, 5, 7, 9}) {
        EXPECT_GT(hits.at(static_cast<std::size_t>(i)), 300) << i;
        EXPECT_LT(hits.at(static_cast<std::size_t>(i)), 420) << i;
    }
}

// Each placement of three draws once among the empty cells left (spans e, e - 1, e - 2) from
// the engine's random source: replaying as many draws tells how many placements were tried.
int NextAfterAttempts(std::uint32_t seed, int emptyCells, int attempts) {
    SeededRandom replay(seed);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        for (int step = 0; step < 3; ++step) replay.Range(0, emptyCells - step);
    }
    return replay.Range(0, 1 << 30);
}

TEST_F(EndOfTurn, TwentyPlacementsAreTriedBeforeTheLastOneStaysRegardless) {
    // Any three 2s in the three gaps leave no path: every placement fails the search.
    Play({"4 0 8 0 16 0 32"});
    PathsResolved();
    Main().isLegalMove = false;
    random.Seed(77);
    Main().TurnAction(false);
    EXPECT_EQ(Numbers(), (std::vector<int>{4, 2, 8, 2, 16, 2, 32}));
    for (int i : {1, 3, 5}) EXPECT_EQ(Label(i), "2") << i;
    EXPECT_EQ(Main().fillCount, 7);
    const int next = random.Range(0, 1 << 30);
    EXPECT_EQ(next, NextAfterAttempts(77, 3, 20));
    EXPECT_NE(next, NextAfterAttempts(77, 3, 19));
    EXPECT_NE(next, NextAfterAttempts(77, 3, 21));
}

TEST_F(EndOfTurn, ANewBoardWhoseFirstBlocksLeaveNoPathIsLostAtOnce) {
    Play({"4 0 8 0 16 0 32"});
    Main().isReset = true;  // as a level build leaves it
    Main().TurnAction(true);
    EXPECT_TRUE(Main().hasLost);
    EXPECT_EQ(Main().scene.gameOverText->GetComponentInChildren<TextLabel>()->Text(), "Game Over!\n<size=70%>No moves left");
}

TEST_F(EndOfTurn, AFirstPlacementThatLeavesAPathIsKept) {
    Play({"8 8 0 0 0 0 0"});
    PathsResolved();
    Main().isLegalMove = true;  // 8 8 always leaves a path
    random.Seed(78);
    Main().TurnAction(false);
    EXPECT_EQ(Numbered(), 5);
    EXPECT_EQ(random.Range(0, 1 << 30), NextAfterAttempts(78, 5, 1));
}

}  // namespace
}  // namespace mt::testing
