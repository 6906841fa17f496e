// The board model under the turn engine: what it reads from the cells, and the move search on it
// against the plain list-scanning search on random, malformed and far-flung boards (same answer,
// same hint pair, same lists left on the controller).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/turn/plain_move_search.h"
#include "game/board_model.h"
#include "turn/move_search.h"

namespace mt::testing {
namespace {


// A level board of `rows` x `columns` cells, every cell empty and free, with the search only
// computing (as while spawning): a board without a move does not end the level.
class BoardModelTest : public GameFixture {
protected:
    void LoadEmptyBoard(int rows, int columns) {
        std::string doc = "#0|40|300\n";
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) doc += "0 ";
            doc += "\n";
        }
        LoadGame(doc + "\n");
        RunSeconds(0.5);
        ASSERT_EQ(Main().allBlocks.size(), static_cast<std::size_t>(rows * columns));
        Main().spawnSpaceSearching = true;
        for (Cell* cell : Main().allBlocks) home.push_back(cell->transform.localPosition);
    }
    void Set(const std::vector<int>& numbers, const std::vector<bool>& isFree) {
        for (std::size_t i = 0; i < Main().allBlocks.size(); ++i) {
            Block(static_cast<int>(i)).number = numbers.at(i);
            Block(static_cast<int>(i)).isFree = isFree.at(i);
        }
    }
    void MoveHome() {
        for (std::size_t i = 0; i < home.size(); ++i) Main().allBlocks[i]->transform.localPosition = home[i];
    }
    Vec3& PositionOf(int i) { return At(i)->transform.localPosition; }

    // BeginPF and the plain search agree on the answer, the hint pair and the lists kept.
    void ExpectSameAsPlain(const std::string& what) {
        PlainSearch plain{Main(), false, {}, {}, {}, {}, {}, {}, {}};
        plain.Begin();
        Main().BeginPF();
        ASSERT_EQ(Main().isLegalMove, plain.isLegalMove) << what;
        ASSERT_EQ(Main().shakeTiles, plain.shakeTiles) << what;
        ASSERT_EQ(Main().allLocationsStatic, plain.allLocationsStatic) << what;
        ASSERT_EQ(Main().allSpaces, plain.allSpaces) << what;
        EXPECT_TRUE(Main().allLocations.empty() && Main().queue.empty() && Main().neighbours.empty() &&
                    Main().neighbourNumbers.empty())
            << what;
    }

    std::vector<Vec3> home;
};

TEST_F(BoardModelTest, ReadsNumbersKindsAndNeighboursFromTheCells) {
    LoadEmptyBoard(2, 3);  // cells 0 1 2 on the top row, 3 4 5 below
    Set({2, -4, 8, 0, 16, 0}, {true, true, true, true, false, true});
    BoardModel board;
    turn::StartSearch(Main());  // the grid offsets the board is read with
    board.Read(Main());
    ASSERT_EQ(board.CellCount(), 6);
    using Kind = BoardModel::Kind;
    const std::vector<Kind> kinds{Kind::Block, Kind::Wall, Kind::Block, Kind::Space, Kind::Wall, Kind::Space};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(board.CellAt(i).kind, kinds[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(&board.BlockAt(i), &Block(i));
    }
    EXPECT_EQ(board.CellAt(2).number, 8);
    EXPECT_EQ(board.Spaces(), (std::vector<int>{3, 5}));
    // The neighbours of cell 1, in visiting order: left, below, above (none), right.
    const std::array<int, 4> around = board.NeighbourSlots(board.CellAt(1).centre);
    EXPECT_EQ(board.SlotAt(around[0]).cell, 0);
    EXPECT_EQ(board.SlotAt(around[1]).cell, 4);
    EXPECT_EQ(board.SlotAt(around[2]).cell, BoardModel::kNone);
    EXPECT_EQ(board.SlotAt(around[3]).cell, 2);
    EXPECT_EQ(board.SlotAt(around[3]).blockNumber, 8);
    EXPECT_EQ(board.SlotAt(around[1]).blockNumber, 0);  // held: a wall
    EXPECT_FALSE(board.HasSharedPositions());

    // A number written to a cell shows at the next reading of numbers.
    Block(5).number = 2;
    board.ReadNumbers();
    EXPECT_EQ(board.CellAt(5).kind, Kind::Block);
    EXPECT_EQ(board.Spaces(), std::vector<int>{3});

    // Read without the layout (the undo snapshot): the same numbers, and no cell anywhere.
    Block(0).number = 4;
    board.ReadWithoutLayout(Main());
    EXPECT_EQ(board.CellAt(0).number, 4);
    EXPECT_EQ(board.CellAt(1).kind, Kind::Wall);
    EXPECT_EQ(&board.BlockAt(3), &Block(3));
    EXPECT_EQ(board.SlotCount(), 0);
    EXPECT_TRUE(board.Positions().empty());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(board.CellAt(i).centre, BoardModel::kNone);
}

TEST_F(BoardModelTest, KeepsMalformedLayoutsApart) {
    LoadEmptyBoard(2, 3);
    PositionOf(4) = PositionOf(1);         // two cells at one position
    PositionOf(2).y += 0.25f;              // off the whole-number grid
    PositionOf(5).x = 1e30f;               // far out of reach
    PositionOf(3).y = std::numeric_limits<float>::quiet_NaN();
    BoardModel board;
    turn::StartSearch(Main());  // the grid offsets the board is read with
    board.Read(Main());
    EXPECT_TRUE(board.HasSharedPositions());
    const BoardModel::Slot& shared = board.SlotAt(board.CellAt(1).centre);
    EXPECT_EQ(shared.cell, 1);
    EXPECT_EQ(shared.count, 2);
    EXPECT_EQ(board.CellAt(1).nextAtPosition, 4);
    EXPECT_EQ(board.CellAt(4).centre, board.CellAt(1).centre);
    // Off the grid: neighbours of its own, but nobody's neighbour.
    EXPECT_NE(board.CellAt(2).centre, BoardModel::kNone);
    EXPECT_NE(board.SlotAt(board.CellAt(2).centre).cell, 2);
    EXPECT_EQ(board.CellAt(5).centre, BoardModel::kNone);
    EXPECT_EQ(board.CellAt(3).centre, BoardModel::kNone);
    EXPECT_EQ(board.NeighbourSlotsOf({1e30f, 0}), (std::array<int, 4>{-1, -1, -1, -1}));
    // And the search over such a board answers without tripping.
    Set({2, 2, 2, 2, 2, 2}, std::vector<bool>(6, true));
    Main().BeginPF();
    EXPECT_TRUE(Main().isLegalMove);
    EXPECT_EQ(Main().allLocationsStatic.size(), 6u);
}

// A few thousand boards of every density with committed path cells; then boards the game never
// builds: cells sharing a position, far away (within and beyond whole-number reach, kept apart),
// off the whole-number grid, and numbers that are not powers of two or below 0.
TEST_F(BoardModelTest, SearchesLikeThePlainSearch) {
    LoadEmptyBoard(10, 10);
    std::mt19937 rng(2024);
    int legal = 0;
    for (int round = 0; round < 1500; ++round) {
        const RandomBoardCells cells = RandomBoard(rng);
        Set(cells.numbers, cells.isFree);
        ExpectSameAsPlain("random board " + std::to_string(round));
        legal += Main().isLegalMove ? 1 : 0;
    }
    EXPECT_GT(legal, 100);
    EXPECT_LT(legal, 1500);

    const int oddNumbers[] = {3, 5, 6, 7, -2, -1, 12};
    for (int round = 0; round < 1500; ++round) {
        std::vector<int> numbers(100, 0);
        std::vector<bool> isFree(100, true);
        for (std::size_t i = 0; i < 100; ++i) {
            if (rng() % 100 < 45) numbers[i] = rng() % 8 == 0 ? oddNumbers[rng() % 7] : 2 << (rng() % 4);
            if (rng() % 100 < 5) isFree[i] = false;
        }
        Set(numbers, isFree);
        for (int k = 0; k < 6; ++k) {
            Vec3& p = PositionOf(static_cast<int>(1 + rng() % 99));
            switch (rng() % 5) {
                case 0: p = PositionOf(static_cast<int>(rng() % 100)); break;
                case 1: p.x += 1000.0f * static_cast<float>(1 + rng() % 3); break;
                // Past whole-number reach: each such cell on a column of its own, so none
                // touches another (the plain search would pair two there).
                case 2: p.x = 2.0e6f + 16.0f * static_cast<float>(k); break;
                case 3: p.y += 0.25f; break;
                default: p.x -= 0.5f; break;
            }
        }
        ExpectSameAsPlain("malformed board " + std::to_string(round));
        MoveHome();
    }
}

// A spawn attempt reads the numbers back from the cells: what the attempts leave on the
// controller is what a search of the kept board gives.
TEST_F(BoardModelTest, TheLastSpawnAttemptLeavesTheListsOfTheKeptBoard) {
    LoadEmptyBoard(4, 4);
    std::vector<int> numbers{8, 16, 8, 16, 16, 8, 16, 8, 8, 16, 8, 16, 0, 0, 0, 0};
    Set(numbers, std::vector<bool>(16, true));
    Main().fillCount = 12;
    Main().noOfBases = 3;
    Main().completedPaths.assign(1, {At(0)});
    Main().FindSafeSpawns();
    Main().completedPaths.clear();
    const bool isLegal = Main().isLegalMove;
    const std::vector<Cell*> pair = Main().shakeTiles;
    const std::vector<Vec2> spaces = Main().allSpaces;
    int spawned = 0;
    for (int i = 12; i < 16; ++i) spawned += Block(i).number == 2 ? 1 : 0;
    EXPECT_EQ(spawned, 3);
    EXPECT_EQ(Main().fillCount, 15);
    ExpectSameAsPlain("kept spawn");
    EXPECT_EQ(Main().isLegalMove, isLegal);
    EXPECT_EQ(Main().shakeTiles, pair);
    EXPECT_EQ(Main().allSpaces, spaces);
}

}  // namespace
}  // namespace mt::testing
