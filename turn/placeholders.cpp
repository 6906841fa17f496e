// The turn engine's operations before it lands: each placeholder is replaced by its own file.
#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until the end of turn lands.
void MainScript::TurnAction(bool /*init*/) {}
// Placeholder until undo lands.
void MainScript::UndoMoves(bool /*backToMenu*/) {}
// Placeholder until the move search lands: no further path is ever found.
void MainScript::BeginPF() { isLegalMove = false; }
// Placeholder until path resolution lands: the drawn paths are dropped and input goes on.
void MainScript::BlocksMove() {
    for (auto& path : completedPaths) {
        for (Cell* cell : path) ResetPathing(cell);
    }
    basesCompleted = 0;
    movingFinished = true;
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
