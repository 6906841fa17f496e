// Operations of the screens before they land: each placeholder is replaced by its own file.
#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until the tutorial lands.
void MainScript::TutorialHelp() {}
// Placeholder until the how-to-play panel lands.
void MainScript::HowToPlay() {}

}  // namespace mt
