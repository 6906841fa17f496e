// Path resolution and the end of turn before they land: each placeholder is replaced by its own file.
#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until the end of turn lands.
void MainScript::TurnAction(bool /*init*/) {}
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

}  // namespace mt
