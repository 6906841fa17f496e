#pragma once
// The board in play as plain numbers, for the turn engine: every cell of `allBlocks` read in
// one pass over the cells (its blockScript, number, free flag and grid position), and a grid of
// cell indices laid over the grid positions, so that the cells next to a cell are found by index.
//
// It is read afresh for every move search and for the undo snapshot; a spawn attempt reads the
// numbers again through the blockScripts its spawn read (the cells stay where they are while
// blocks are placed). It remembers nothing about an earlier board: its arrays only keep their
// capacity from one read to the next.
//
// A grid position is a cell's board-local position shifted by half a unit on the axes where the
// board is laid out on half units (`gridOffsetX`, `gridOffsetY`). Positions compare as exact
// pairs of floats; a cell's neighbours are the four whole-number positions next to its position
// truncated toward zero. So a cell off the whole-number grid still has neighbours but is nobody's
// neighbour, a cell further out than kPositionLimit on either axis touches nothing, and cells
// sharing one position (never on a board the game builds) are all kept, in board order.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace mt {

class MainScript;
class blockScript;


class BoardModel {
public:
    static constexpr int kNone = -1;
    // Grid positions this far out or further (on either axis) are not read as whole numbers.
    static constexpr float kPositionLimit = 1048576.0f;

    // What a cell is to a path.
    // (Int-sized: a slot is then four ints, and the grid is cleared in wide stores.)
    enum class Kind : std::int32_t {
        Wall = 0,   // not free (on a committed path), or a number below 0
        Space = 1,  // free and empty: a path runs through it
        Block = 2,  // free and numbered: a path starts, merges or ends on it
    };

    struct CellState {
        blockScript* block = nullptr;
        int number = 0;
        Kind kind = Kind::Wall;
        // The grid position truncated toward zero, when it is nearer than kPositionLimit on
        // both axes; and whether the position is exactly that (a neighbour can find it).
        int x = 0;
        int y = 0;
        bool isInRange = false;
        bool isWhole = false;
        // The slot of (x, y) (kNone out of range: no neighbours).
        int centre = kNone;
        // The next cell in board order at exactly the same grid position, else kNone.
        int nextAtPosition = kNone;
        // The first cell in board order at its whole-number position: the slot shows it.
        bool isFirstAtPosition = false;
    };

    // One slot of the grid: a whole-number grid position and the cells exactly at it.
    struct Slot {
        int cell = kNone;  // the first of them in board order
        int count = 0;     // how many there are
        // The first cell's kind, and its number when it is a free block, else 0 (a slot
        // without cells is a wall).
        int blockNumber = 0;
        Kind kind = Kind::Wall;
    };

    // Reads every cell of `main.allBlocks` (throws, as BlockOf does, for an object that is not a
    // board cell), with `main`'s grid offsets.
    void Read(const MainScript& main);
    // Reads every cell's number and free flag again, through the blockScripts the last Read
    // found: for an operation that changes numbers on the board it read, and nothing else.
    void ReadNumbers();
    // Reads every cell of `main.allBlocks` but not where it is: the numbers and blockScripts
    // alone (what the undo snapshot needs). No cell has a position, a slot or a neighbour.
    void ReadWithoutLayout(const MainScript& main);

    int CellCount() const { return static_cast<int>(cells_.size()); }
    const CellState& CellAt(int cell) const { return cells_.at(static_cast<std::size_t>(cell)); }
    blockScript& BlockAt(int cell) const { return *CellAt(cell).block; }
    // The free empty cells, in board order.
    const std::vector<int>& Spaces() const { return spaces_; }
    // Every cell's grid position, in board order (what `allLocationsStatic` holds).
    const std::vector<Vec2>& Positions() const { return positions_; }

    int SlotCount() const { return static_cast<int>(slots_.size()); }
    const std::vector<Slot>& Slots() const { return slots_; }
    // Slots along a row: the slot above (below) a slot is this many further on (back).
    int Width() const { return width_; }
    const Slot& SlotAt(int slot) const { return slots_.at(static_cast<std::size_t>(slot)); }
    // The four slots next to a cell's centre slot, in the order the move search visits them:
    // (x - 1, y), (x, y - 1), (x, y + 1), (x + 1, y). Every centre has all four in the grid.
    std::array<int, 4> NeighbourSlots(int centre) const {
        return {centre - 1, centre - width_, centre + width_, centre + 1};
    }
    // The same for any grid position (kNone where no cell can be).
    std::array<int, 4> NeighbourSlotsOf(Vec2 position) const;
    // Some cells share a grid position.
    bool HasSharedPositions() const { return hasSharedPositions_; }
    // Whether two free blocks of one number may be neighbours: false only when no two slots
    // side by side hold equal free blocks and every free block is the first cell at a
    // whole-number position (the search's first stage then finds nothing).
    bool MayHaveEqualNeighbours() const;

private:
    // One axis of the grid: coordinates to columns (rows). Coordinates one apart get columns one
    // apart, and an unused column lies before and after every run of consecutive coordinates,
    // so the columns next to a column hold exactly the coordinates next to it. A spread of up
    // to kMaxDirectSpan coordinates (every board the game builds) maps directly; a wider one,
    // only on a malformed board, is packed.
    class Axis {
    public:
        static constexpr long long kMaxDirectSpan = 64;
        static bool IsNarrow(int lowest, int highest) {
            return static_cast<long long>(highest) - lowest < kMaxDirectSpan;
        }
        void BuildDirect(int lowest, int highest);
        // From every coordinate (sorted here).
        void BuildPacked(std::vector<int>& coordinates);
        void BuildEmpty();
        // The column of a coordinate, or kNone when no cell has it.
        int ColumnOf(int value) const;
        // Columns along the axis, the unused ones at both ends included.
        int Span() const { return span_; }

    private:
        bool isDirect_ = true;
        int lowest_ = 0;
        int highest_ = -1;
        int span_ = 2;
        std::vector<int> values_;   // packed: the distinct coordinates, ascending
        std::vector<int> columns_;  // packed: their columns
    };

    static Kind KindOf(const blockScript& block);
    int SlotOf(int x, int y) const;
    // The grid over the cells' positions; (minX, minY) and (maxX, maxY) bound the truncated
    // positions in range (hasPoint false: there are none).
    void BuildGrid(bool hasPoint, int minX, int maxX, int minY, int maxY);
    void BuildAxis(Axis& axis, int lowest, int highest, int CellState::*coordinate);
    void WriteSlot(Slot& slot, const CellState& first) const;
    void ChainSharedPositions();

    std::vector<CellState> cells_;
    std::vector<Vec2> positions_;
    std::vector<int> spaces_;
    std::vector<Slot> slots_;
    std::vector<int> coordinates_;  // scratch for a packed axis
    Axis xAxis_;
    Axis yAxis_;
    int width_ = 0;
    bool hasSharedPositions_ = false;
    // A free block that has neighbours but is not the first cell at a whole-number position.
    bool hasLooseBlock_ = false;
};

}  // namespace mt
