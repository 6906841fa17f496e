// The move search before it lands: each placeholder is replaced by its own file.
#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until the move search lands: the last answer stands (false at start-up, so every
// lift resolves the turn).
void MainScript::BeginPF() { helpShakeTimer = 0; }
// Placeholder until the move search lands.
void MainScript::HelpShakeTiles() {}

}  // namespace mt
