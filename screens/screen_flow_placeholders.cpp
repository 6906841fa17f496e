// The screen flow before it lands: each placeholder is replaced by its own file.
#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until the screen flow lands.
void MainScript::PlayBegins() {}
// Placeholder until the screen flow lands.
void MainScript::BackToMenu() {}
// Placeholder until the screen flow lands.
void MainScript::BackToMenuAction() {}

}  // namespace mt
