// Operations of subsystems that are not built yet. Each is a placeholder that the subsystem's own
// files replace when it lands; until then it does nothing (or, for the level routine, only what
// the launch needs to build the first board).
#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until the end of turn lands.
void MainScript::TurnAction(bool /*init*/) {}
// Placeholder until stages land.
void MainScript::ChangeGoal() {}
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
// Placeholder until input lands: the per-frame handler does nothing yet.
void MainScript::Update() {}

// Placeholder until stages and levels land: only the launch path, which shakes the pool for
// 0.25 s and then builds the stored level's board.
Routine LevelReader::NextLevel(int lvl) {
    MainScript& m = Main();
    float delay = 1.8f;
    lastStageTarget = 0;
    levelNum = lvl;
    if (m.initialise) delay = 0.25f;
    for (Cell* cell : m.allBlocks) {
        GetEngine().Tween().Scale(*cell, Vec3{blockScript::kCellScale, 0, blockScript::kCellScale}, 0.2).SetDelay(delay * 0.9);
    }
    if (pool) {
        GetEngine().Tween().ShakeScale(*pool, delay, 0.02f, 0, 0).OnComplete([this] { CreateLevel(); });
    }
    currentStage = 0;
    co_await NextFrame{};
}
// Placeholder until stages land.
void LevelReader::NextStage() {}
// Placeholder until stages land.
void LevelReader::KillTipTweens() {}

}  // namespace mt
