/*
 * Turns cell positions into whole half-cell coordinates and answers adjacency and path questions
 * on them. Route maps those coordinates to cells, searches breadth-first from the start and
 * follows the recorded predecessors back, so the route it returns is a shortest one. Nothing is
 * kept between calls.
 */
#include "tests/play/board.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "game/block_script.h"

namespace mt::play {

GridPoint GridOf(const Cell* cell) {
    Vec2 size{1, 1};
    if (const SceneObject* board = cell->Parent()) {
        if (const auto* grid = board->GetComponent<GridLayout>()) size = grid->cellSize;
    }
    const Vec3 p = cell->transform.localPosition;
    const float w = size.x != 0 ? size.x : 1, h = size.y != 0 ? size.y : 1;
    // Doubling keeps half-unit places whole: 1.5 and 2.5 with a cell size of 1 become 3 and 5, so
    // neighbours differ by 2.
    return {std::lrint(p.x / w * 2), std::lrint(p.y / h * 2)};
}

bool AreNeighbours(const Cell* a, const Cell* b) {
    if (!a || !b || a->Parent() != b->Parent()) return false;
    const GridPoint p = GridOf(a), q = GridOf(b);
    const long dx = std::labs(p.first - q.first), dy = std::labs(p.second - q.second);
    return (dx == 2 && dy == 0) || (dx == 0 && dy == 2);
}

int IndexOf(const MainScript& m, const Cell* cell) {
    auto it = std::find(m.allBlocks.begin(), m.allBlocks.end(), cell);
    return it == m.allBlocks.end() ? -1 : static_cast<int>(it - m.allBlocks.begin());
}

std::vector<Cell*> Route(const MainScript& m, Cell* from, Cell* to, const std::vector<Cell*>& avoid) {
    std::map<GridPoint, Cell*> at;
    for (Cell* c : m.allBlocks) at[GridOf(c)] = c;
    std::map<Cell*, Cell*> previous{{from, nullptr}};
    // Avoided cells are entered as already visited, so the search passes them by; the two ends
    // stay exempt.
    for (Cell* c : avoid) {
        if (c != from && c != to) previous.emplace(c, nullptr);
    }
    std::deque<Cell*> queue{from};
    while (!queue.empty() && !previous.count(to)) {
        Cell* c = queue.front();
        queue.pop_front();
        const GridPoint p = GridOf(c);
        for (GridPoint d : {GridPoint{-2, 0}, GridPoint{2, 0}, GridPoint{0, -2}, GridPoint{0, 2}}) {
            auto it = at.find({p.first + d.first, p.second + d.second});
            if (it == at.end() || previous.count(it->second)) continue;
            const blockScript& b = BlockOf(it->second);
            // The target is accepted whatever it holds, but the route cannot pass through a
            // numbered or taken cell.
            if (it->second != to && (b.number != 0 || !b.isFree)) continue;
            previous[it->second] = c;
            queue.push_back(it->second);
        }
    }
    std::vector<Cell*> route;
    if (!previous.count(to)) return route;
    for (Cell* c = to; c; c = previous[c]) route.insert(route.begin(), c);
    return route;
}

}  // namespace mt::play
