// Undo, reset and tile removal before they land: each placeholder is replaced by its own file.
#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until undo lands.
void MainScript::UndoMoves(bool /*backToMenu*/) {}
// Placeholder until tile removal lands.
void MainScript::RewardedAdRemoveTiles() { changeTiles.clear(); rewardedAd = false; }
// Placeholder until the board reset lands.
Routine MainScript::ResetMap() { co_return; }


}  // namespace mt
