// Stages and levels: a stage's star, the next stage on the same board, the routine that leads
// to the next level, the rate popup, the stage goal display, the stage clock and the level-4 tip.
#include <string>

#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "scene/addresses.h"

namespace mt {

namespace {
constexpr Color kStarLit{1, 0.92f, 0.016f, 1};
}

void LevelReader::NextStage() {
    MainScript& m = Main();
    SceneTweens& tw = GetEngine().Tween();
    if (SceneObject* star = m.scene.stageStars ? m.scene.stageStars->Child(currentStage) : nullptr) {
        if (auto* image = star->GetComponent<UIImage>()) tw.ColorTo(*image, kStarLit, 0.6);
        tw.PunchScale(*star, {0.2f, 0.2f, 0}, 0.3, 5, 0).SetDelay(0.2);
    }
    currentStage += 1;
    if (currentStage == stages) {
        m.levelNumber = AddSaturating(m.levelNumber, 1);
        // The next level's start is stored in the same frame: a kill during the handover (the
        // coins, the collapse, the rate popup) resumes on the next level, never on this board.
        PrefStore& prefs = m.Prefs();
        prefs.SetInt("lvl", m.levelNumber);
        prefs.SetInt("stageAt", 0);
        prefs.SetInt("scoreMem", 0);
        for (std::size_t i = 0; i < stageTimes.size(); ++i) prefs.SetInt("S" + std::to_string(i), 0);
        GetEngine().StartRoutine(NextLevel(m.levelNumber), this);
        return;
    }
    GetEngine().TweenCore().Pause(tween_id::kProgressBar);
    stageTimes.push_back(0);
    if (pool) {
        tw.ShakeScale(*pool, 0.3, 0.0f, 0, 0).OnComplete([&m] { m.NextStage(); });
    }
}

void MainScript::NextStage() {
    if (scene.progressBarParent) Tween().Scale(scene.progressBarParent->Object(), 1, 0.1);
    scores -= targetScore;
    if (scene.scoreText) scene.scoreText->SetText(std::to_string(scores));
    if (levelManager) levelManager->SetStageTarget();
    if (scene.progressTxt) scene.progressTxt->SetText(std::to_string(targetScore));
    if (scene.progressBar) {
        const float fill = targetScore != 0 ? static_cast<float>(scores) / static_cast<float>(targetScore) : 1.0f;
        Tween().Fill(*scene.progressBar, fill, 0.3).SetDelay(0.1);
    }
    TurnAction(false);
}

Routine LevelReader::NextLevel(int lvl) {
    MainScript& m = Main();
    PrefStore& prefs = m.Prefs();
    float delay = 1.8f;
    lastStageTarget = 0;
    levelNum = lvl;
    isLevelChanging = true;
    // The board is on its way out: no path, undo, reset or back until the next one stands (a
    // completed level's turn has not ended anyway; the developer's key needs it said). At
    // launch nothing takes input before the boards are built.
    if (!m.initialise) m.movingFinished = false;
    if (m.initialise) {
        delay = 0.25f;
    } else {
        co_await WaitSeconds{0.2};
        m.CoinsFly();
        const int k = currentStage;
        const double w = k >= 1 ? k / 5 + 1.3 : 0.0;
        co_await WaitSeconds{w};
        m.HideChest(true);
        prefs.SetInt("scoreMem", 0);
        prefs.SetInt("restarts", 0);
        prefs.SetInt("rewads", 0);
        for (std::size_t i = 0; i < stageTimes.size(); ++i) prefs.SetInt("S" + std::to_string(i), 0);
        stageTimes.clear();
    }
    SceneTweens& tw = GetEngine().Tween();
    for (Cell* cell : m.allBlocks) {
        tw.Scale(*cell, Vec3{blockScript::kCellScale, 0, blockScript::kCellScale}, 0.2).SetDelay(delay * 0.9);
    }
    if (!m.initialise && levelNum >= 30 && prefs.GetInt("rated") == 0) {
        m.RatePopupAppear();  // the next board is built when the popup is closed
    } else if (pool) {
        tw.ShakeScale(*pool, delay, 0.02f, 0, 0).OnComplete([this] { CreatePendingLevel(); });
    }
    currentStage = 0;
    co_await NextFrame{};
}

void MainScript::RatePopupAppear() {
    if (!scene.ratePopup) return;
    scene.ratePopup->SetActive(true);
    Prefs().SetInt("rated", 1);
    if (scene.rateText2) scene.rateText2->SetText("Congrats!\nLevel " + std::to_string(levelNumber - 1) + " completed");
    Tween().Scale(*scene.ratePopup, 1, 0.2);
}

void MainScript::ChangeGoal() {
    if (scene.scoreText) scene.scoreText->Object().SetPosition({0, 3.24f, 0});
    if (scene.targetNumberGO) Tween().Scale(*scene.targetNumberGO, 0, 0.07);
    if (scene.stageStars) {
        if (auto* group = scene.stageStars->GetComponent<CanvasGroup>()) Tween().Fade(*group, 0.8f, 0.6).SetDelay(0.1);
    }
    if (scene.progressBarParent) Tween().Fade(*scene.progressBarParent, 1, 0.6).SetDelay(0.1);
    if (scene.scoreText) Tween().Fade(*scene.scoreText, 1, 0.6).SetDelay(0.1);
}

void LevelReader::Update() {
    MainScript& m = Main();
    if (m.gameScreen == GameScreen::AtPlay && (m.scores > 0 || levelNum <= 9)) {
        timer += static_cast<float>(GetEngine().DeltaTime());
        if (timer > 1) {
            timer -= 1;
            if (currentStage >= 0 && currentStage < static_cast<int>(stageTimes.size())) {
                int& seconds = stageTimes[static_cast<std::size_t>(currentStage)];
                seconds = AddSaturating(seconds, 1);
            }
        }
    }
    if (tipActive && GetEngine().GetInput().TouchCount() >= 1 && tip_1) {
        GetEngine().Tween().Scale(*tip_1, 0, 0.3).OnComplete([this] { KillTipTweens(); });
    }
}

void LevelReader::KillTipTweens() {
    GetEngine().TweenCore().Kill(tween_id::kTip);
    if (tip_1) tip_1->SetActive(false);
    tipActive = false;
}

}  // namespace mt
