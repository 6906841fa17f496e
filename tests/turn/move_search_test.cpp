// The move search on small boards (is a path left, and which pair the hint shakes), the lost
// state on a level and on the daily challenge, level 2's restart, and the idle hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

// Boards are written row by row, top row first: a number is a free cell ("0" empty), "---" a
// gap, and a trailing '*' marks a cell on a committed path that has not moved yet (not free).
// Cells are numbered in reading order, gaps skipped.
struct BoardText {
    std::string document;      // the board as level 0, the test document's levels after it
    std::vector<bool> isHeld;  // per cell
};

BoardText WriteBoard(const std::vector<std::string>& rows) {
    BoardText board{"#0|40|300\n", {}};
    for (const std::string& row : rows) {
        std::istringstream tokens(row);
        std::string token;
        while (tokens >> token) {
            const bool isHeld = token.size() > 1 && token.back() == '*';
            if (isHeld) token.pop_back();
            board.document += token + " ";
            if (token != "---") board.isHeld.push_back(isHeld);
        }
        board.document += "\n";
    }
    // The test document's other levels follow (level 2 is "2 0 0 2 / 0 0 0 ---").
    const std::string rest = TestLevelDocument();
    board.document += "\n" + rest.substr(rest.find("\n\n") + 2);
    return board;
}

// Holds the cells on committed paths; false when the board has another number of cells.
bool HoldCells(MainScript& main, const std::vector<bool>& isHeld) {
    if (main.allBlocks.size() != isHeld.size()) return false;
    for (std::size_t i = 0; i < isHeld.size(); ++i) {
        if (isHeld[i]) BlockOf(main.allBlocks[i]).isFree = false;
    }
    return true;
}

// The hint pair as cell indices.
std::vector<int> HintPairOf(const MainScript& main) {
    std::vector<int> out;
    for (Cell* c : main.shakeTiles) {
        auto it = std::find(main.allBlocks.begin(), main.allBlocks.end(), c);
        out.push_back(it == main.allBlocks.end() ? -1
                                                 : static_cast<int>(it - main.allBlocks.begin()));
    }
    return out;
}

class MoveSearchTest : public GameFixture {
protected:
    void LoadBoard(const std::vector<std::string>& rows) {
        const BoardText board = WriteBoard(rows);
        LoadGame(board.document);
        RunSeconds(0.5);
        ASSERT_TRUE(HoldCells(Main(), board.isHeld));
        sound.TakePlayed();
    }
    std::vector<int> HintPair() { return HintPairOf(Main()); }
    TextLabel& GameOverLabel() { return *Main().scene.gameOverText->GetComponentInChildren<TextLabel>(); }
    SpriteRenderer& IconSprite(std::size_t i) { return *Main().scene.allIcons.at(i)->GetComponent<SpriteRenderer>(); }
    float IconScale(std::size_t i) { return Main().scene.allIcons.at(i)->transform.localScale.x; }

    // The sound indices played since the last call.
    std::vector<int> Sounds() {
        std::vector<int> out;
        for (const auto& p : sound.TakePlayed()) {
            auto it = std::find(Main().sounds.begin(), Main().sounds.end(), p.soundId);
            out.push_back(static_cast<int>(it - Main().sounds.begin()));
        }
        return out;
    }
    // Whether ButtonPressedSound reaches the sound pool in this build (sound on).
    bool IsSoundPlayed() {
        Main().isSoundOn = true;
        sound.TakePlayed();
        Main().ButtonPressedSound(0);
        return !sound.TakePlayed().empty();
    }
};

struct BoardCase {
    const char* what;
    std::vector<std::string> rows;
    bool isLegal;
    std::vector<int> pair;  // the hint pair, as cell indices
};

const BoardCase kBoards[] = {
    {"two free 2s side by side: [neighbour, cell]", {"2 2", "0 0"}, true, {1, 0}},
    {"the first cell in board order with an equal neighbour wins", {"2 0 4 4", "2 0 0 0"}, true, {4, 0}},
    {"neighbours left, below, above, right: below comes before right", {"4 2 2", "8 2 8"}, true, {4, 1}},
    {"equal blocks at opposite corners of an empty board", {"4 0 0", "0 0 0", "0 0 4"}, true, {8, 0}},
    {"two equal blocks on one empty cell", {"2 0 2"}, true, {2, 0}},
    {"the flood looks below before above", {"4 2 4", "2 0 8", "8 2 4"}, true, {7, 3}},
    {"breadth first: the 4s are reached before the 2s", {"2 0 0 4", "4 0 0 2"}, true, {3, 4}},
    {"each area on its own: the second area pairs the 8s", {"0 8 4", "4 0 8"}, true, {5, 1}},
    {"8s on two areas split by a wall of blocks", {"0 2 0", "8 4 8"}, false, {}},
    {"one 2 touching an area on four sides", {"0 0 0", "0 2 0", "0 0 0"}, false, {}},
    {"a held block does not pair", {"2* 2", "4 8"}, false, {}},
    {"a held empty cell is a wall", {"2 0* 2"}, false, {}},
    {"a held cell splits an area", {"2 0 0* 0 2"}, false, {}},
    {"a gap is no cell", {"2 --- 2"}, false, {}},
    {"a full board without equal neighbours", {"2 4", "4 2"}, false, {}},
    {"no blocks at all", {"0 0", "0 0"}, false, {}},
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.what; }

class BoardTable : public MoveSearchTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(BoardTable, FindsThePathLeftAndTheHintPair) {
    const BoardCase& c = GetParam();
    SCOPED_TRACE(c.what);
    LoadBoard(c.rows);
    Main().spawnSpaceSearching = true;  // compute only
    Main().helpShakeTimer = 100;
    Main().BeginPF();
    EXPECT_EQ(Main().isLegalMove, c.isLegal);
    EXPECT_EQ(HintPair(), c.pair);
    EXPECT_EQ(Main().helpShakeTimer, 0);
    EXPECT_FALSE(Main().hasLost);
    // A second search over the same board answers the same.
    Main().BeginPF();
    EXPECT_EQ(Main().isLegalMove, c.isLegal);
    EXPECT_EQ(HintPair(), c.pair);
}

INSTANTIATE_TEST_SUITE_P(SmallBoards, BoardTable, ::testing::ValuesIn(kBoards));

// Every search reads the board afresh: cells that move, change number or are held between two
// searches show in the next answer.
TEST_F(MoveSearchTest, FollowsCellsThatMoveOrChangeBetweenSearches) {
    LoadBoard({"2 4", "8 2"});  // the 2s touch only at a corner
    Main().spawnSpaceSearching = true;
    Main().BeginPF();
    ASSERT_FALSE(Main().isLegalMove);
    const std::vector<Vec2> grid = Main().allLocationsStatic;

    // The 4 and the lower 2 change places: the 2s are side by side in the top row.
    Vec3& four = At(1)->transform.localPosition;
    Vec3& two = At(3)->transform.localPosition;
    std::swap(four, two);
    Main().BeginPF();
    EXPECT_TRUE(Main().isLegalMove);
    EXPECT_EQ(HintPair(), (std::vector<int>{3, 0}));
    EXPECT_EQ(Main().allLocationsStatic.at(3), grid.at(1));

    // Back in place, the 8 below the first 2 becomes a 2, then is held.
    std::swap(four, two);
    Block(2).number = 2;
    Main().BeginPF();
    EXPECT_EQ(HintPair(), (std::vector<int>{2, 0}));
    EXPECT_EQ(Main().allLocationsStatic, grid);
    Block(2).isFree = false;
    Main().BeginPF();
    EXPECT_FALSE(Main().isLegalMove);
}

// Each board on an engine of its own, one after the other: a later board's objects may take
// the addresses of an earlier one's, and each answer must still be that board's own.
TEST(MoveSearchOnNewEngines, EveryBoardGetsItsOwnAnswer) {
    for (int round = 0; round < 2; ++round) {
        for (const BoardCase& c : kBoards) {
            SCOPED_TRACE(c.what);
            Harness h;
            const BoardText board = WriteBoard(c.rows);
            Game game(h.engine,
                      GameOptions{board.document, std::string(ShippedDailyDocument()), {}, {}});
            h.RunSeconds(0.5);
            ASSERT_TRUE(HoldCells(game.Main(), board.isHeld));
            game.Main().spawnSpaceSearching = true;
            game.Main().BeginPF();
            EXPECT_EQ(game.Main().isLegalMove, c.isLegal);
            EXPECT_EQ(HintPairOf(game.Main()), c.pair);
        }
    }
}

TEST_F(MoveSearchTest, KeepsEveryCellsGridPositionAndTheUnreachedEmptyCells) {
    // Two areas; the first pairs nothing, the second finds the 8s and stops at once.
    LoadBoard({"0 8 4", "4 0 8", "2 --- 0"});
    Main().spawnSpaceSearching = true;
    Main().BeginPF();
    ASSERT_TRUE(Main().isLegalMove);
    ASSERT_EQ(Main().allLocationsStatic.size(), Main().allBlocks.size());
    // Three columns: grid positions are whole numbers, one apart, in reading order.
    const Vec2 first = Main().allLocationsStatic[0];
    EXPECT_EQ(Main().allLocationsStatic[1], (Vec2{first.x + 1, first.y}));
    EXPECT_EQ(Main().allLocationsStatic[3], (Vec2{first.x, first.y - 1}));
    EXPECT_EQ(Main().allLocationsStatic[7], (Vec2{first.x + 2, first.y - 2}));
    // The empty cell of the third row was never reached.
    EXPECT_EQ(Main().allSpaces, std::vector<Vec2>{Main().allLocationsStatic[7]});
}

TEST_F(MoveSearchTest, NoPathLeftLosesTheLevelOnlyWhenNobodyDrawsOrSpawns) {
    LoadBoard({"2 4", "4 2"});
    // A finger lift with no path left: the turn resolves, the level is not lost yet.
    Main().basesCompleted = 2;
    Main().BeginPF();
    EXPECT_FALSE(Main().isLegalMove);
    EXPECT_FALSE(Main().hasLost);
    EXPECT_EQ(GameOverLabel().Text(), "");
    // Spawning tests a placement: same.
    Main().basesCompleted = 0;
    Main().spawnSpaceSearching = true;
    Main().BeginPF();
    EXPECT_FALSE(Main().hasLost);
    EXPECT_EQ(engine.TweenCore().Count("rewardAd"), 0);

    const bool isSoundPlayed = IsSoundPlayed();
    sound.TakePlayed();
    Main().spawnSpaceSearching = false;
    Main().BeginPF();
    EXPECT_TRUE(Main().hasLost);
    EXPECT_EQ(GameOverLabel().Text(), "Game Over!\n<size=70%>No moves left");
    if (isSoundPlayed) {
        EXPECT_EQ(Sounds(), std::vector<int>{6});
    }
    RunSeconds(0.7);
    EXPECT_FLOAT_EQ(GameOverLabel().color.a, 1);
    EXPECT_FLOAT_EQ(Main().scene.gameOverText->transform.localScale.x, 1);
    // The reset icon and the continue offer come in; the offer pulses under "rewardAd".
    EXPECT_FLOAT_EQ(IconSprite(6).color.a, 0.75f);
    EXPECT_FLOAT_EQ(IconScale(6), 0.45f);
    EXPECT_FLOAT_EQ(IconSprite(13).color.a, 0.75f);
    EXPECT_GT(IconScale(13), 0.45f);
    EXPECT_LE(IconScale(13), 0.5f + 1e-4f);
    EXPECT_EQ(engine.TweenCore().Count("rewardAd"), 1);
    EXPECT_TRUE(engine.TweenCore().IsPlaying("rewardAd"));
    RunSeconds(10);
    EXPECT_TRUE(engine.TweenCore().IsPlaying("rewardAd"));  // until a continue kills it
    EXPECT_FALSE(Main().scene.retryDailyButton->transform.localScale.x > 0);
}

TEST_F(MoveSearchTest, TheEndOfADailyChallengeShowsAHeadlineAndTheHoursToTheNext) {
    LoadBoard({"2 4", "4 2"});
    Main().onDailyChallenge = true;
    prefs.SetInt("retryDC", 0);
    Main().BeginPF();
    EXPECT_TRUE(Main().hasLost);
    // The clock reads 08:00 UTC (and half a second): the next challenge comes at 07:00.
    const std::string text = GameOverLabel().Text();
    const std::string tail = "\n<size=70%>New level in 23.0 hours";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const std::string headline = text.substr(0, text.size() - tail.size());
    EXPECT_NE(std::find(Main().congratTexts.begin(), Main().congratTexts.end(), headline), Main().congratTexts.end())
        << headline;
    EXPECT_EQ(prefs.GetInt("retryDC"), 1);
    RunSeconds(0.6);
    EXPECT_FLOAT_EQ(Main().scene.retryDailyButton->transform.localScale.x, 0.45f);
    EXPECT_FLOAT_EQ(Main().scene.gameOverText->transform.localScale.x, 1);
    // No continue offer on the daily challenge.
    EXPECT_EQ(engine.TweenCore().Count("rewardAd"), 0);
    EXPECT_FLOAT_EQ(IconScale(13), 0);
}

TEST_F(MoveSearchTest, LevelTwoIsBuiltAgainInsteadOfLost) {
    LoadBoard({"2 4", "4 2"});
    Main().levelNumber = 2;
    // A finger lift: the message shows, the board stays.
    Main().basesCompleted = 2;
    Main().BeginPF();
    EXPECT_EQ(GameOverLabel().Text(), "One swipe\n<size=75%>Try again");
    RunSeconds(3);
    EXPECT_EQ(Main().allBlocks.size(), 4u);

    Main().basesCompleted = 0;
    GameOverLabel().SetText("");
    Main().BeginPF();
    EXPECT_FALSE(Main().hasLost);
    EXPECT_EQ(GameOverLabel().Text(), "One swipe\n<size=75%>Try again");
    EXPECT_EQ(engine.TweenCore().Count("rewardAd"), 0);
    RunSeconds(0.6);
    EXPECT_FLOAT_EQ(GameOverLabel().color.a, 1);
    EXPECT_FLOAT_EQ(Main().scene.gameOverText->transform.localScale.x, 1);
    // The level routine builds level 2 of the document again.
    RunSeconds(3);
    EXPECT_EQ(Main().levelNumber, 2);
    EXPECT_EQ(Main().allBlocks.size(), 7u);
}

TEST_F(MoveSearchTest, TheIdleHintPunchesBothCellsOfThePairAndPlaysOneSound) {
    LoadBoard({"0 2", "2 4"});
    Main().spawnSpaceSearching = true;
    Main().BeginPF();
    ASSERT_EQ(HintPair(), (std::vector<int>{1, 2}));
    const bool isSoundPlayed = IsSoundPlayed();
    sound.TakePlayed();
    const float rest = Main().allBlocks[0]->transform.localScale.x;

    Main().HelpShakeTiles();
    if (isSoundPlayed) {
        EXPECT_EQ(Sounds(), std::vector<int>{12});
    }
    RunSeconds(0.05);
    EXPECT_GT(Main().allBlocks[1]->transform.localScale.x, rest);
    EXPECT_GT(Main().allBlocks[2]->transform.localScale.x, rest);
    EXPECT_FLOAT_EQ(Main().allBlocks[0]->transform.localScale.x, rest);
    EXPECT_FLOAT_EQ(Main().allBlocks[3]->transform.localScale.x, rest);
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(Main().allBlocks[1]->transform.localScale.x, rest);  // the punch comes back
    EXPECT_TRUE(Sounds().empty());  // one sound per call

    // Without a pair nothing shakes and nothing plays.
    Main().shakeTiles.resize(1);
    const int tweens = engine.TweenCore().ActiveCount();
    Main().HelpShakeTiles();
    EXPECT_EQ(engine.TweenCore().ActiveCount(), tweens);
    EXPECT_TRUE(Sounds().empty());
    if (!isSoundPlayed) GTEST_SKIP() << "sound is not wired into ButtonPressedSound in this build";
}

}  // namespace
}  // namespace mt::testing
