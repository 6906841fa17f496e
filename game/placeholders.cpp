// Operations of subsystems that are not built yet. Each is a placeholder that the subsystem's own
// files replace when it lands; until then it does nothing (or, for the level routine, only what
// the launch needs to build the first board).
#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until the end of turn lands.
void MainScript::TurnAction(bool /*init*/) {}
// Placeholder until the tutorial lands.
void MainScript::TutorialHelp() {}
// Placeholder until leaderboards land.
void MainScript::SendScoreToLeaderboard() {}
// Placeholder until sound lands.
void MainScript::SoundOnOff() {}
// Placeholder until the night theme lands.
void MainScript::NightMode() {}
// Placeholder until sound lands.
void MainScript::ButtonPressedSound(int /*index*/) {}
// Placeholder until leaderboards land.
Routine MainScript::AuthenticateUser() { co_return; }
// Placeholder until undo lands.
void MainScript::UndoMoves(bool /*backToMenu*/) {}
// Placeholder until the screen flow lands.
void MainScript::PlayBegins() {}
// Placeholder until the screen flow lands.
void MainScript::BackToMenuAction() {}
// Placeholder until coins land.
void MainScript::HideChest(bool /*isHidden*/) {}
// Placeholder until coins land.
void MainScript::CoinsFly() {}
// Placeholder until input lands: the per-frame handler does nothing yet.
void MainScript::Update() {}

}  // namespace mt
