// The end of a turn: the cells the paths passed are emptied, every cell is free again, new 2s
// are spawned on levels past the tutorial, and the move search decides whether play goes on.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/attempts.h"
#include "game/board_model.h"
#include "turn/game_over.h"
#include "turn/move_search.h"
#include "turn/turn_cells.h"

namespace mt {

namespace {

// Every spawned block is a 2.
constexpr int kSpawnValue = 2;
constexpr int kBasesPerTurn = 3;
// Placements tried before the last one is kept whatever the search says.
constexpr int kSpawnAttempts = 20;

}  // namespace

void MainScript::TurnAction(bool init) {
    isSpawning4s = false;
    comboMultiplier = 1;
    fillCount = 0;
    noOfBases = kBasesPerTurn;

    for (Cell* cell : allBlocks) {
        blockScript& block = BlockOf(cell);
        if (block.isPathEnd) {
            // A path end its mover did not double is doubled here, as a landing would have.
            block.number = Doubled(block.number);
            turn::ShowNumber(*this, cell, block.number);
            block.isPathEnd = false;
        } else if (!block.isFree) {
            // A start cell, a passed merge cell or an empty cell of a resolved path.
            block.number = 0;
            turn::SetLabel(block, "");
            ResetBlockColour(cell);
            block.isPathStart = false;
        }
        block.isFree = true;
        if (block.number >= 1) fillCount += 1;
    }

    // Tutorial levels never spawn; a kept board entered from home spawns only when it is empty.
    bool isSpawned = false;
    if (levelNumber > tutorialLevelsCount && (!initialise || fillCount == 0)) {
        spawnSpaceSearching = true;
        FindSafeSpawns();
        isSpawned = true;
    }
    spawnSpaceSearching = false;

    if (!init && (levelNumber == 2 || levelNumber > tutorialLevelsCount)) {
        BeginPF();
    } else if (init && isSpawned && !isLegalMove) {
        // A new board on which no placement of its first blocks left a path: the player sees
        // the game over at once rather than a board that takes no path.
        BeginPF();
    }

    startBlocks.clear();
    // Play goes on, unless the search has just sent the level round again (tutorial level 2
    // starts over): then the board stays out of the finger's reach until it is rebuilt.
    movingFinished = !(levelManager && levelManager->isLevelChanging);
    completedPaths.clear();
    isReset = false;
    initialise = false;
    // The board has settled: a kill from here on resumes on it.
    SaveData();
}

void MainScript::FindSafeSpawns() {
    // The board as it is now. Each attempt writes its blocks to the cells, and the search reads
    // the numbers back from them: the cells do not move while blocks are placed.
    turn::StartSearch(*this);
    BoardModel& board = boardModel;
    board.Read(*this);
    turn::MoveSearch search(*this, board);
    const int cellCount = board.CellCount();
    // The empty cells a block can go to, in no particular order.
    std::vector<int> empties;
    empties.reserve(static_cast<std::size_t>(cellCount));
    for (int i = 0; i < cellCount; ++i) {
        if (board.CellAt(i).number < 1) empties.push_back(i);
    }
    Random& random = GameRandom(*this);

    std::vector<int> placed;
    for (int attempt = 0; attempt < kSpawnAttempts; ++attempt) {
        // Fit the count to the empty cells; a full board keeps one (which places nothing).
        while (noOfBases > 1 && fillCount + noOfBases > cellCount) noOfBases -= 1;

        placed.clear();
        for (int step = 0; step < noOfBases; ++step) {
            // Without resolved paths (play entered, level built) only top up to noOfBases blocks.
            if (completedPaths.empty() && !isReset && fillCount >= noOfBases) break;
            // A full board places nothing. (fillCount counts the numbered cells, so an empty
            // cell is there to be drawn; the second test only guards against a miscount.)
            if (fillCount >= cellCount || empties.empty()) continue;
            // One draw among the empty cells: the same odds as drawing board cells until an
            // empty one comes up, without the redrawing on a crowded board.
            const int k = random.Range(0, static_cast<int>(empties.size()));
            const std::size_t pick = static_cast<std::size_t>(std::clamp(k, 0, static_cast<int>(empties.size()) - 1));
            const int r = empties[pick];
            empties[pick] = empties.back();
            empties.pop_back();
            placed.push_back(r);
            board.BlockAt(r).number = kSpawnValue;
            fillCount += 1;
        }

        // The search of this placement, as BeginPF would run it on the board now. With
        // spawnSpaceSearching set it only answers whether a path remains.
        turn::StartSearch(*this);
        board.ReadNumbers();
        search.Run();
        turn::EndWithoutMoves(*this);
        if (attempt == kSpawnAttempts - 1 || isLegalMove) break;

        // No path left: take the placement back and try another.
        for (int r : placed) {
            board.BlockAt(r).number = 0;
            fillCount -= 1;
            empties.push_back(r);
        }
    }

    // Only the kept placement is ever shown, and at once.
    for (int r : placed) {
        Cell* cell = allBlocks.at(static_cast<std::size_t>(r));
        blockScript& block = board.BlockAt(r);
        if (block.numText) {
            block.numText->SetText(std::to_string(kSpawnValue));
            block.numText->color = NumberTextColour(block.number);
        }
        PaintCell(cell, FillColour(block.number));
    }
}

}  // namespace mt
