// Reading the board in play into plain numbers (see board_model.h).
#include "game/board_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

namespace {

constexpr long long kCoordinateLimit = static_cast<long long>(BoardModel::kPositionLimit);

// The neighbour offsets, in visiting order.
constexpr int kNeighbourDx[4] = {-1, 0, 0, 1};
constexpr int kNeighbourDy[4] = {0, -1, 1, 0};

// Reads a grid position as whole numbers into the cell's x, y, isInRange and isWhole.
[[gnu::always_inline]] inline void ReadGridPoint(Vec2 position, BoardModel::CellState& state) {
    // NaN is never in range.
    const bool isInRange =
        std::fabs(position.x) < BoardModel::kPositionLimit && std::fabs(position.y) < BoardModel::kPositionLimit;
    const int x = isInRange ? static_cast<int>(position.x) : 0;
    const int y = isInRange ? static_cast<int>(position.y) : 0;
    state.x = x;
    state.y = y;
    state.isInRange = isInRange;
    state.isWhole = isInRange && static_cast<float>(x) == position.x && static_cast<float>(y) == position.y;
}

}  // namespace

void BoardModel::Read(const MainScript& main) {
    const std::size_t count = main.allBlocks.size();
    cells_.resize(count);
    positions_.resize(count);
    // Room for every cell to be a free empty one; cut to the ones there are after the loop.
    spaces_.resize(count);
    std::size_t spaceCount = 0;
    // The arrays written in the loop, held here (the compiler cannot tell that the byte-sized
    // fields written through them are not the vectors' own pointers).
    Cell* const* const allBlocks = main.allBlocks.data();
    CellState* const cells = cells_.data();
    Vec2* const positions = positions_.data();
    int* const spaces = spaces_.data();
    const float offsetX = 0.5f * static_cast<float>(main.gridOffsetX);
    const float offsetY = 0.5f * static_cast<float>(main.gridOffsetY);
    // Only what is read from the cells is done here; the positions are worked out after, on
    // the model's own arrays.
    for (std::size_t i = 0; i < count; ++i) {
        Cell* cell = allBlocks[i];
        blockScript* block = cell ? cell->GetComponent<blockScript>() : nullptr;
        if (!block) throw std::logic_error("not a board cell");
        const Vec3& local = cell->transform.localPosition;
        CellState& state = cells[i];
        state.block = block;
        state.number = block->number;
        state.kind = KindOf(*block);
        positions[i] = {local.x + offsetX, local.y + offsetY};
        spaces[spaceCount] = static_cast<int>(i);
        spaceCount += state.kind == Kind::Space ? 1 : 0;
    }
    spaces_.resize(spaceCount);
    int minX = std::numeric_limits<int>::max(), maxX = std::numeric_limits<int>::min();
    int minY = minX, maxY = maxX;
    for (std::size_t i = 0; i < count; ++i) {
        CellState& state = cells[i];
        ReadGridPoint(positions[i], state);
        if (!state.isInRange) continue;
        minX = std::min(minX, state.x);
        maxX = std::max(maxX, state.x);
        minY = std::min(minY, state.y);
        maxY = std::max(maxY, state.y);
    }
    BuildGrid(minX <= maxX, minX, maxX, minY, maxY);
}

void BoardModel::ReadWithoutLayout(const MainScript& main) {
    const std::size_t count = main.allBlocks.size();
    cells_.resize(count);
    positions_.clear();
    slots_.clear();
    width_ = 0;
    hasSharedPositions_ = false;
    hasLooseBlock_ = false;
    spaces_.resize(count);
    std::size_t spaceCount = 0;
    Cell* const* const allBlocks = main.allBlocks.data();
    CellState* const cells = cells_.data();
    int* const spaces = spaces_.data();
    for (std::size_t i = 0; i < count; ++i) {
        Cell* cell = allBlocks[i];
        blockScript* block = cell ? cell->GetComponent<blockScript>() : nullptr;
        if (!block) throw std::logic_error("not a board cell");
        CellState& state = cells[i];
        state = CellState{};  // no position: no neighbours, in no slot
        state.block = block;
        state.number = block->number;
        state.kind = KindOf(*block);
        spaces[spaceCount] = static_cast<int>(i);
        spaceCount += state.kind == Kind::Space ? 1 : 0;
    }
    spaces_.resize(spaceCount);
}

void BoardModel::ReadNumbers() {
    hasLooseBlock_ = false;
    const std::size_t count = cells_.size();
    spaces_.resize(count);
    std::size_t spaceCount = 0;
    CellState* const cells = cells_.data();
    int* const spaces = spaces_.data();
    for (std::size_t i = 0; i < count; ++i) {
        CellState& state = cells[i];
        state.number = state.block->number;
        state.kind = KindOf(*state.block);
        spaces[spaceCount] = static_cast<int>(i);
        spaceCount += state.kind == Kind::Space ? 1 : 0;
        if (state.isFirstAtPosition) {
            WriteSlot(slots_.at(static_cast<std::size_t>(state.centre)), state);
        } else {
            hasLooseBlock_ |= (state.kind == Kind::Block) & (state.centre != kNone);
        }
    }
    spaces_.resize(spaceCount);
}

bool BoardModel::MayHaveEqualNeighbours() const {
    if (hasLooseBlock_) return true;
    // Each pair of slots side by side once: a slot and the ones to its right and above. The
    // last row and the last column hold no cells, so the slots looked at stay in the grid.
    const std::size_t w = static_cast<std::size_t>(width_);
    const std::size_t last = slots_.size() > w ? slots_.size() - w : 0;
    for (std::size_t s = 0; s < last; ++s) {
        const int number = slots_[s].blockNumber;
        if (number != 0 && (number == slots_[s + 1].blockNumber || number == slots_[s + w].blockNumber)) {
            return true;
        }
    }
    return false;
}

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

BoardModel::Kind BoardModel::KindOf(const blockScript& block) {
    // Worked out without branches: on a board in play the kinds follow no pattern a branch
    // could learn.
    const bool isOpen = block.isFree && block.number >= 0;
    return static_cast<Kind>(static_cast<int>(isOpen) * (1 + static_cast<int>(block.number > 0)));
}

int BoardModel::SlotOf(int x, int y) const {
    const int column = xAxis_.ColumnOf(x);
    const int row = yAxis_.ColumnOf(y);
    return column == kNone || row == kNone ? kNone : row * width_ + column;
}

void BoardModel::WriteSlot(Slot& slot, const CellState& first) const {
    slot.kind = first.kind;
    slot.blockNumber = first.number * static_cast<int>(first.kind == Kind::Block);  // no branch
}

// The grid over the cells' positions: each cell's centre slot, and in each slot the cells
// exactly at its position, chained in board order.
void BoardModel::BuildGrid(bool hasPoint, int minX, int maxX, int minY, int maxY) {
    if (!hasPoint) {
        xAxis_.BuildEmpty();
        yAxis_.BuildEmpty();
    } else {
        BuildAxis(xAxis_, minX, maxX, &CellState::x);
        BuildAxis(yAxis_, minY, maxY, &CellState::y);
    }
    width_ = xAxis_.Span();
    slots_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(yAxis_.Span()), Slot{});
    const bool isDirect = Axis::IsNarrow(minX, maxX) && Axis::IsNarrow(minY, maxY);
    hasSharedPositions_ = false;
    hasLooseBlock_ = false;
    const std::size_t count = cells_.size();
    CellState* const cells = cells_.data();
    Slot* const slots = slots_.data();
    const std::size_t slotCount = slots_.size();
    // Each cell's centre; each whole-number position's slot gets the first cell there in board
    // order (written from the last cell to the first, so the first one stays).
    for (std::size_t i = count; i-- > 0;) {
        CellState& state = cells[i];
        state.centre = !state.isInRange ? kNone
                       : isDirect       ? (state.y - minY + 1) * width_ + (state.x - minX + 1)
                                        : SlotOf(state.x, state.y);
        if (!state.isWhole) continue;
        const std::size_t at = static_cast<std::size_t>(state.centre);
        if (at >= slotCount) throw std::out_of_range("board model: slot out of range");
        slots[at].cell = static_cast<int>(i);
    }
    // What each slot shows, and which cells are not the one a slot shows.
    for (std::size_t i = 0; i < count; ++i) {
        CellState& state = cells[i];
        state.nextAtPosition = kNone;
        Slot* slot = state.isWhole ? &slots[static_cast<std::size_t>(state.centre)] : nullptr;
        state.isFirstAtPosition = slot && slot->cell == static_cast<int>(i);
        if (state.isFirstAtPosition) {
            slot->count = 1;
            WriteSlot(*slot, state);
        } else {
            hasSharedPositions_ |= slot != nullptr;
            hasLooseBlock_ |= (state.kind == Kind::Block) & (state.centre != kNone);
        }
    }
    if (hasSharedPositions_) ChainSharedPositions();
}

// On a malformed board, cells sharing a position: each one after the first is counted in the
// slot and chained after the last one before it.
void BoardModel::ChainSharedPositions() {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const CellState& state = cells_[i];
        if (!state.isWhole || state.isFirstAtPosition) continue;
        Slot& slot = slots_.at(static_cast<std::size_t>(state.centre));
        slot.count += 1;
        int last = slot.cell;
        while (CellAt(last).nextAtPosition != kNone) last = CellAt(last).nextAtPosition;
        cells_.at(static_cast<std::size_t>(last)).nextAtPosition = static_cast<int>(i);
    }
}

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
    span_ = highest - lowest + 3;
}

void BoardModel::Axis::BuildPacked(std::vector<int>& coordinates) {
    isDirect_ = false;
    // A heap sort, like the tween engine's: the web build then needs no introsort.
    std::make_heap(coordinates.begin(), coordinates.end());
    std::sort_heap(coordinates.begin(), coordinates.end());
    coordinates.erase(std::unique(coordinates.begin(), coordinates.end()), coordinates.end());
    values_ = coordinates;
    columns_.assign(values_.size(), 1);
    for (std::size_t k = 1; k < values_.size(); ++k) {
        const bool isNext = static_cast<long long>(values_[k]) - values_[k - 1] == 1;
        columns_[k] = columns_[k - 1] + (isNext ? 1 : 2);
    }
    span_ = columns_.empty() ? 2 : columns_.back() + 2;
}

void BoardModel::Axis::BuildEmpty() { BuildDirect(0, -1); }

int BoardModel::Axis::ColumnOf(int value) const {
    if (isDirect_) return value >= lowest_ && value <= highest_ ? value - lowest_ + 1 : kNone;
    const auto it = std::lower_bound(values_.begin(), values_.end(), value);
    if (it == values_.end() || *it != value) return kNone;
    return columns_.at(static_cast<std::size_t>(it - values_.begin()));
}

}  // namespace mt
