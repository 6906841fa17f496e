// The tutorial finger of levels 0, 2 and 3, and the how-to-play panel of the home screen.
#include <array>
#include <cstddef>

#include "game/block_script.h"
#include "game/main_script.h"
#include "progress/daily_challenge.h"
#include "scene/addresses.h"

namespace mt {

namespace {

// Level 0: one straight swipe to the right, from where the scene put the finger.
constexpr float kLevel0SwipeEndX = 1.9f;
constexpr double kLevel0SwipeTime = 1.6;
constexpr double kLevel0SwipeDelay = 0.1;

// Level 2: a three-leg trail, right, down, right.
constexpr double kLevel2PathTime = 1.9;

// Level 3: downward swipes on three columns; column k is where the trail of 2 << k is drawn.
constexpr std::array<Vec2, 3> kLevel3ColumnTops = {Vec2{-1.67f, 0.76f}, Vec2{0.33f, 0.76f},
                                                   Vec2{2.33f, 0.76f}};
constexpr float kLevel3SwipeEndY = -1.34f;
constexpr double kLevel3SwipeTime = 1.0;

constexpr double kFingerFadeInTime = 0.2;
constexpr double kFingerFadeOutTime = 0.1;
// Below this alpha the finger counts as hidden; above the other it counts as shown.
constexpr float kFingerHiddenAlpha = 0.1f;
constexpr float kFingerShownAlpha = 0.5f;

SpriteRenderer* FingerSprite(SceneObject* finger) {
    return finger ? finger->GetComponent<SpriteRenderer>() : nullptr;
}

// Whether a path of this turn starts on `number`.
bool HasStartOn(const std::vector<Cell*>& startBlocks, int number) {
    for (Cell* cell : startBlocks) {
        if (cell && BlockOf(cell).number == number) return true;
    }
    return false;
}

void PutAtColumnTop(SceneObject& finger, std::size_t column) {
    const Vec2 top = kLevel3ColumnTops.at(column);
    finger.transform.localPosition = {top.x, top.y, 0};
}

}  // namespace

void MainScript::TutorialHelp() {
    SpriteRenderer* sprite = FingerSprite(scene.finger);
    if (!sprite) return;
    SceneTweens& tw = Tween();
    // A finger already on screen keeps the tween it has, so a second call stacks nothing.
    // The fade-in carries the loop's id too: paths resolved while it still runs stop it with
    // the loop, so it cannot undo the fade-out.
    if (levelNumber == 0 && sprite->color.a < kFingerHiddenAlpha) {
        tw.Fade(*sprite, 1, kFingerFadeInTime).SetId(tween_id::kFingerLevel0);
        tw.LocalMoveX(*scene.finger, kLevel0SwipeEndX, kLevel0SwipeTime)
            .SetLoops(-1, LoopType::Restart)
            .SetDelay(kLevel0SwipeDelay)
            .SetId(tween_id::kFingerLevel0);
    }
    if (levelNumber == 2 && sprite->color.a < kFingerHiddenAlpha) {
        tw.Fade(*sprite, 1, kFingerFadeInTime).SetId(tween_id::kFingerLevel2And3);
        tw.LocalPath(*scene.finger,
                     {{-1.8f, 0.66f, 0}, {0.24f, 0.66f, 0}, {0.24f, -1.32f, 0}, {2.25f, -1.32f, 0}},
                     kLevel2PathTime)
            .SetLoops(-1, LoopType::Restart)
            .SetId(tween_id::kFingerLevel2And3);
    }
    if (levelNumber == 3 && sprite->color.a < kFingerHiddenAlpha) {
        tw.Fade(*sprite, 1, kFingerFadeInTime).SetId(tween_id::kFingerLevel2And3);
        PutAtColumnTop(*scene.finger, 0);
        tw.LocalMoveY(*scene.finger, kLevel3SwipeEndY, kLevel3SwipeTime)
            .SetLoops(-1, LoopType::Restart)
            .OnStepComplete([this] { MoveFingerLevel3(); })
            .SetId(tween_id::kFingerLevel2And3);
    }
}

void MainScript::MoveFingerLevel3() {
    if (!scene.finger) return;
    const float x = scene.finger->transform.localPosition.x;
    std::size_t column = kLevel3ColumnTops.size();
    for (std::size_t i = 0; i < kLevel3ColumnTops.size(); ++i) {
        // The finger is only ever put on a column top, so its x matches one exactly.
        if (kLevel3ColumnTops[i].x == x) {
            column = i;
            break;
        }
    }
    if (column == kLevel3ColumnTops.size()) return;
    // The next column whose number no path of this turn has started on yet; the running swipe
    // keeps its loop and goes down the new column from its next loop on.
    const std::size_t next = (column + 1) % kLevel3ColumnTops.size();
    if (!HasStartOn(startBlocks, 2 << next)) {
        PutAtColumnTop(*scene.finger, next);
        return;
    }
    const std::size_t afterNext = (next + 1) % kLevel3ColumnTops.size();
    if (!HasStartOn(startBlocks, 2 << afterNext)) PutAtColumnTop(*scene.finger, afterNext);
}

void MainScript::EndTutorialHelp() {
    SpriteRenderer* sprite = FingerSprite(scene.finger);
    if (!sprite) return;
    TweenEngine& core = GetEngine().TweenCore();
    const bool isShown = sprite->color.a > kFingerShownAlpha;
    if (levelNumber == 0) {
        if (!isShown) return;
        Tween().Fade(*sprite, 0, kFingerFadeOutTime);
        core.Kill(tween_id::kFingerLevel0);
    } else if (levelNumber == 2 || (levelNumber == 3 && isShown)) {
        Tween().Fade(*sprite, 0, kFingerFadeOutTime);
        core.Kill(tween_id::kFingerLevel2And3);
    }
}

void MainScript::HowToPlay() {
    canPressHelp = false;
    canPressLeaderboard = false;
    const bool wasOpen = isHowToPlay;
    isHowToPlay = !isHowToPlay;

    SceneTweens& tw = Tween();
    TweenEngine& core = GetEngine().TweenCore();
    auto fadeSquares = [&](float alpha, double seconds) {
        for (SceneObject* square : scene.howToSquares) {
            auto* sprite = square ? square->GetComponent<SpriteRenderer>() : nullptr;
            if (sprite) tw.Fade(*sprite, alpha, seconds);
            if (!square) continue;
            // What the square carries (its number, the trail under it) comes and goes with it.
            for (SceneObject* part : square->Children()) {
                if (auto* partSprite = part->GetComponent<SpriteRenderer>()) tw.Fade(*partSprite, alpha, seconds);
                if (auto* label = part->GetComponent<TextLabel>()) tw.Fade(*label, alpha, seconds);
            }
        }
    };
    auto text = [](SceneObject* object) {
        return object ? object->GetComponent<TextLabel>() : nullptr;
    };
    UIImage* panelImage = scene.howToPlayPanel ? scene.howToPlayPanel->GetComponent<UIImage>() : nullptr;
    // Whichever way it goes, the last fade hands the targets back; without its object the wait
    // stands in, so the targets never stay locked.
    auto last = [&](mt::Tween* fade, double seconds) -> mt::Tween& {
        return fade ? *fade : core.Wait(seconds);
    };

    if (wasOpen) {
        fadeSquares(0, 0.1);
        if (TextLabel* t = text(scene.howTo1)) tw.Fade(*t, 0, 0.1);
        if (TextLabel* t = text(scene.howTo2)) tw.Fade(*t, 0, 0.1);
        last(panelImage ? &tw.Fade(*panelImage, 0, 0.2) : nullptr, 0.2).OnComplete([this] {
            HowToPlayActive();
        });
        return;
    }
    if (scene.howToPlayPanel) scene.howToPlayPanel->SetActive(true);
    if (panelImage) tw.Fade(*panelImage, 0.9f, 0.4);
    if (TextLabel* t = text(scene.howTo1)) tw.Fade(*t, 1, 0.7);
    fadeSquares(1, 0.7);
    TextLabel* page2 = text(scene.howTo2);
    last(page2 ? &tw.Fade(*page2, 1, 0.7) : nullptr, 0.7).OnComplete([this] { HowToPlayActive(); });
}

void MainScript::HowToPlayActive() {
    if (!isHowToPlay) {
        if (scene.howToPlayPanel) scene.howToPlayPanel->SetActive(false);
        canPressLeaderboard = true;
        if (dailyChallenge && levelNumber >= dailyChallenge->dcAppearsLvl) {
            Tween().Scale(dailyChallenge->Object(), 1, 0.05);
        }
    }
    canPressHelp = true;
}

}  // namespace mt
