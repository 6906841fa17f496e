// Input before it lands: the per-frame handler is replaced by its own file.
#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until input lands: the per-frame handler does nothing yet.
void MainScript::Update() {}
// Placeholder until input lands.
void MainScript::AreYouSure() {}

}  // namespace mt
