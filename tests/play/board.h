#pragma once
// The board in play as the player and the watcher see it: cells on a grid, neighbours, and
// routes through free empty cells.
#include <utility>
#include <vector>

#include "game/main_script.h"

namespace mt::play {

// A cell's place on its board's grid, in half cells (boards with an even width sit on half
// units), whatever size the board is drawn at.
using GridPoint = std::pair<long, long>;
GridPoint GridOf(const Cell* cell);
// One grid step apart, up, down, left or right.
bool AreNeighbours(const Cell* a, const Cell* b);

// The index of `cell` on the board in play, or -1.
int IndexOf(const MainScript& m, const Cell* cell);

// Cells from `from` to `to` in orthogonal steps through free empty cells (`to` may hold a
// number); empty when there is no such route. `avoid` lists cells the route may not use.
std::vector<Cell*> Route(const MainScript& m, Cell* from, Cell* to, const std::vector<Cell*>& avoid = {});

}  // namespace mt::play
