// Reading the board in play into plain numbers (see board_model.h).
#include "turn/board_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/block_script.h"
#include "game/main_script.h"

namespace mt::turn {

namespace {

constexpr long long kCoordinateLimit = static_cast<long long>(BoardModel::kPositionLimit);

// The neighbour offsets, in visiting order.
constexpr int kNeighbourDx[4] = {-1, 0, 0, 1};
// Paired by index with the x offsets: left, below, above, right.
constexpr int kNeighbourDy[4] = {0, -1, 1, 0};

// Reads a grid position as whole numbers into the cell's x, y, isInRange and isWhole.
[[gnu::always_inline]] inline void ReadGridPoint(Vec2 position, BoardModel::CellState& state) {
    // NaN is never in range.
    const bool isInRange =
        std::fabs(position.x) < BoardModel::kPositionLimit && std::fabs(position.y) < BoardModel::kPositionLimit;
    // The range test comes first because converting a NaN or too large float to int is undefined.
    // The conversion cuts towards zero: 2.5 becomes 2 and is then not whole.
    const int x = isInRange ? static_cast<int>(position.x) : 0;
    const int y = isInRange ? static_cast<int>(position.y) : 0;
    state.x = x;
    state.y = y;
    state.isInRange = isInRange;
    state.isWhole = isInRange && static_cast<float>(x) == position.x && static_cast<float>(y) == position.y;
}

}  // namespace

// Rebuilds everything from the board. Entry i of cells_ and of positions_ both describe
// allBlocks[i], and the grid offsets count in half units, so an offset of 3 shifts a position by
// 1.5.
void BoardModel::Read(const MainScript& main) {
    const std::size_t count = main.allBlocks.size();
    cells_.resize(count);
    positions_.resize(count);
    const float offsetX = 0.5f * static_cast<float>(main.gridOffsetX);
    const float offsetY = 0.5f * static_cast<float>(main.gridOffsetY);
    for (std::size_t i = 0; i < count; ++i) {
        Cell* cell = main.allBlocks[i];
        blockScript& block = BlockOf(cell);
        const Vec3& local = cell->transform.localPosition;
        const Vec2 position{local.x + offsetX, local.y + offsetY};
        CellState& state = cells_[i];
        // ReadNumbers follows this pointer later, so the block must still exist then.
        state.block = &block;
        state.number = block.number;
        state.kind = KindOf(block);
        ReadGridPoint(position, state);
        positions_[i] = position;
    }
    BuildGrid();
}

// Refreshes numbers and kinds through the stored pointers and leaves positions and grid alone. It
// is enough only while no cell has moved, come or gone since Read. A slot takes its values from
// its first cell, so the cells are updated before the slots.
void BoardModel::ReadNumbers() {
    for (CellState& state : cells_) {
        state.number = state.block->number;
        state.kind = KindOf(*state.block);
    }
    for (Slot& slot : slots_) {
        if (slot.cell != kNone) WriteSlot(slot, cells_[static_cast<std::size_t>(slot.cell)]);
    }
    FindLooseBlocks();
}

// A cautious test: a loose block's number is missing from the slots, so one such block gives true
// without a search.
bool BoardModel::MayHaveEqualNeighbours() const {
    if (hasLooseBlock_) return true;
    // Each pair of slots side by side once: a slot and the ones to its right and above. The
    // last row and the last column hold no cells, so the slots looked at stay in the grid.
    const std::size_t w = static_cast<std::size_t>(width_);
    // Leaving out the top row keeps s + w inside the grid. In the last column s + 1 wraps to the
    // next row, but that slot's own number is 0, so it is skipped.
    const std::size_t last = slots_.size() > w ? slots_.size() - w : 0;
    for (std::size_t s = 0; s < last; ++s) {
        const int number = slots_[s].blockNumber;
        if (number != 0 && (number == slots_[s + 1].blockNumber || number == slots_[s + w].blockNumber)) {
            return true;
        }
    }
    return false;
}

// An entry stays kNone where the grid has no slot for that neighbour. A fractional position is cut
// to whole numbers first, so the neighbours are those of the cut point.
std::array<int, 4> BoardModel::NeighbourSlotsOf(Vec2 position) const {
    std::array<int, 4> slots{kNone, kNone, kNone, kNone};
    CellState point;
    ReadGridPoint(position, point);
    if (!point.isInRange) return slots;
    for (std::size_t n = 0; n < 4; ++n) {
        const long long x = static_cast<long long>(point.x) + kNeighbourDx[n];
        const long long y = static_cast<long long>(point.y) + kNeighbourDy[n];
        if (std::llabs(x) < kCoordinateLimit && std::llabs(y) < kCoordinateLimit) {
            slots[n] = SlotOf(static_cast<int>(x), static_cast<int>(y));
        }
    }
    return slots;
}

// Being not free outweighs the number: such a block is a wall even if it holds 5.
BoardModel::Kind BoardModel::KindOf(const blockScript& block) {
    if (!block.isFree || block.number < 0) return Kind::Wall;
    return block.number == 0 ? Kind::Space : Kind::Block;
}

// Slots lie row by row: with a width of 5, column 2 of row 1 is slot 7.
int BoardModel::SlotOf(int x, int y) const {
    const int column = xAxis_.ColumnOf(x);
    const int row = yAxis_.ColumnOf(y);
    return column == kNone || row == kNone ? kNone : row * width_ + column;
}

// Walls and spaces store 0, which the neighbour search skips, so two walls with equal numbers
// never count as a pair.
void BoardModel::WriteSlot(Slot& slot, const CellState& first) const {
    slot.kind = first.kind;
    slot.blockNumber = first.kind == Kind::Block ? first.number : 0;
}

// The grid over the cells' positions: each cell's centre slot, and in each slot the cells
// exactly at its position, chained in board order.
void BoardModel::BuildGrid() {
    bool hasPoint = false;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const CellState& state : cells_) {
        if (!state.isInRange) continue;
        if (!hasPoint) {
            minX = maxX = state.x;
            minY = maxY = state.y;
            hasPoint = true;
        }
        minX = std::min(minX, state.x);
        maxX = std::max(maxX, state.x);
        minY = std::min(minY, state.y);
        maxY = std::max(maxY, state.y);
    }
    if (!hasPoint) {
        xAxis_.BuildEmpty();
        yAxis_.BuildEmpty();
    } else {
        BuildAxis(xAxis_, minX, maxX, &CellState::x);
        BuildAxis(yAxis_, minY, maxY, &CellState::y);
    }
    width_ = xAxis_.Span();
    slots_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(yAxis_.Span()), Slot{});
    // With both axes direct, the slot follows from arithmetic without a lookup. The added 1 skips
    // the empty border: with minX 3, an x of 5 lands in column 3.
    const bool isDirect = Axis::IsNarrow(minX, maxX) && Axis::IsNarrow(minY, maxY);
    hasSharedPositions_ = false;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        CellState& state = cells_[i];
        state.nextAtPosition = kNone;
        state.centre = !state.isInRange ? kNone
                       : isDirect       ? (state.y - minY + 1) * width_ + (state.x - minX + 1)
                                        : SlotOf(state.x, state.y);
        // A cell between grid points keeps its centre slot but does not occupy it.
        if (!state.isWhole) continue;
        Slot& slot = slots_.at(static_cast<std::size_t>(state.centre));
        if (slot.count == 0) {
            slot.cell = static_cast<int>(i);
            WriteSlot(slot, state);
        } else {
            hasSharedPositions_ = true;
            // Appending at the tail keeps board order and leaves the lowest index in slot.cell.
            // Cells 4, 7 and 9 at one position give slot.cell 4, the chain 4, 7, 9 and a count of
            // 3.
            int last = slot.cell;
            while (CellAt(last).nextAtPosition != kNone) last = CellAt(last).nextAtPosition;
            cells_.at(static_cast<std::size_t>(last)).nextAtPosition = static_cast<int>(i);
        }
        slot.count += 1;
    }
    FindLooseBlocks();
}

// A block is loose when its slot does not carry its number: it lies off the whole grid points, or
// another cell came first at its position. Blocks out of range are passed over. The result depends
// on the kinds, so it is worked out again after each change of numbers.
void BoardModel::FindLooseBlocks() {
    hasLooseBlock_ = false;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const CellState& state = cells_[i];
        if (state.kind != Kind::Block || state.centre == kNone) continue;
        hasLooseBlock_ |= !state.isWhole || slots_.at(static_cast<std::size_t>(state.centre)).cell != static_cast<int>(i);
    }
}

// Each axis chooses its form by itself, so one may be direct and the other packed. coordinates_ is
// scratch space that both share, hence the clearing.
void BoardModel::BuildAxis(Axis& axis, int lowest, int highest, int CellState::*coordinate) {
    if (Axis::IsNarrow(lowest, highest)) {
        axis.BuildDirect(lowest, highest);
        return;
    }
    coordinates_.clear();
    for (const CellState& state : cells_) {
        if (state.isInRange) coordinates_.push_back(state.*coordinate);
    }
    axis.BuildPacked(coordinates_);
}

void BoardModel::Axis::BuildDirect(int lowest, int highest) {
    isDirect_ = true;
    lowest_ = lowest;
    highest_ = highest;
    // One column per value plus an empty one at each end: 2 to 5 gives columns 1 to 4 and a span
    // of 6.
    span_ = highest - lowest + 3;
}

// Shrinks each gap between used values to a single empty column, so the grid's size follows the
// number of distinct values rather than their distance. Values 0, 1 and 5000 get columns 1, 2 and
// 4, with a span of 6. The empty column keeps 1 and 5000 from looking like neighbours.
void BoardModel::Axis::BuildPacked(std::vector<int>& coordinates) {
    isDirect_ = false;
    std::sort(coordinates.begin(), coordinates.end());
    coordinates.erase(std::unique(coordinates.begin(), coordinates.end()), coordinates.end());
    values_ = coordinates;
    columns_.assign(values_.size(), 1);
    for (std::size_t k = 1; k < values_.size(); ++k) {
        // Subtracting as long long avoids overflow between far apart values.
        const bool isNext = static_cast<long long>(values_[k]) - values_[k - 1] == 1;
        columns_[k] = columns_[k - 1] + (isNext ? 1 : 2);
    }
    span_ = columns_.empty() ? 2 : columns_.back() + 2;
}

// The range 0 to -1 holds no value, so each lookup gives kNone, while the span of 2 leaves just
// the two border columns.
void BoardModel::Axis::BuildEmpty() { BuildDirect(0, -1); }

int BoardModel::Axis::ColumnOf(int value) const {
    if (isDirect_) return value >= lowest_ && value <= highest_ ? value - lowest_ + 1 : kNone;
    // The binary search relies on the sorting in BuildPacked. A value inside a gap is not found
    // and gives kNone, although the gap has a column.
    const auto it = std::lower_bound(values_.begin(), values_.end(), value);
    if (it == values_.end() || *it != value) return kNone;
    return columns_.at(static_cast<std::size_t>(it - values_.begin()));
}

}  // namespace mt::turn
