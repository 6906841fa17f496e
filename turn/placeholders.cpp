// The turn engine's operations before it lands: each placeholder is replaced by its own file.
#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until the end of turn lands.
void MainScript::TurnAction(bool /*init*/) {}
// Placeholder until undo lands.
void MainScript::UndoMoves(bool /*backToMenu*/) {}
// Placeholder until the move search lands: the last answer stands (false at start-up, so every
// lift resolves the turn).
void MainScript::BeginPF() { helpShakeTimer = 0; }
// Placeholder until path resolution lands: the drawn paths are dropped, the board stays as it is.
void MainScript::BlocksMove() {
    auto release = [this](Cell* cell) {
        ResetPathing(cell);
        blockScript& block = BlockOf(cell);
        block.isFree = true;
        block.isPathEnd = false;
        block.isPathStart = false;
        if (block.number != 0) {
            PaintCell(cell, FillColour(block.number));
        } else {
            ResetBlockColour(cell);
        }
    };
    for (auto& path : completedPaths) {
        for (Cell* cell : path) release(cell);
    }
    for (auto& slot : allComboPaths) {
        for (auto& segment : slot) {
            for (Cell* cell : segment) release(cell);
        }
        slot.clear();
    }
    for (auto& slot : comboBlocks) slot.clear();
    completedPaths.clear();
    startBlocks.clear();
    basesCompleted = 0;
    movingFinished = true;
    movingComplete = true;
}
// Placeholder until path resolution lands: only the connector is put back.
void MainScript::ResetPathing(Cell* cell) {
    if (SceneObject* path = cell ? cell->FindChild("pathing") : nullptr) {
        path->transform.localPosition = {0, 0, 0.01f};
        if (auto* sprite = path->GetComponent<SpriteRenderer>()) {
            sprite->sortingOrder = -6;
            sprite->color = pathingCol;
        }
    }
}
// Placeholder until tile removal lands.
void MainScript::RewardedAdRemoveTiles() { changeTiles.clear(); rewardedAd = false; }
// Placeholder until the move search lands.
void MainScript::HelpShakeTiles() {}
// Placeholder until the board reset lands.
Routine MainScript::ResetMap() { co_return; }

}  // namespace mt
