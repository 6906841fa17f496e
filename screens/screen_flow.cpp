// The way between the two screens: home to play (PlayBegins, PlayBeginsAction, PlayFullyLoaded)
// and play to home (BackToMenu, BackToMenuAction, BackToMenuComplete). Both screens share the
// same objects; a change of screen is tweens on them, each step started by the completion of a
// tween of the step before.
#include <string>

#include "game/main_script.h"
#include "progress/daily_challenge.h"
#include "scene/addresses.h"

namespace mt {

namespace {

// Play screen heights of the divider and the level caption, and their home heights.
constexpr float kDividerPlayY = -5.96f;
constexpr float kDividerHomeY = -8.73f;
constexpr float kCaptionPlayY = 5.7f;
constexpr float kCaptionHomeY = 3.7f;
// Where the score stands over the daily board.
constexpr Vec3 kDailyScorePosition{0, 3.85f, 0};
// From this level on the reset icon stays on the play screen.
constexpr int kResetShownFromLevel = 15;

// Fades the sprite of an object that may have none (or may be missing): nothing then.
void FadeSprite(SceneTweens& tw, SceneObject* object, float alpha, double duration) {
    if (!object) return;
    if (auto* sprite = object->GetComponent<SpriteRenderer>()) tw.Fade(*sprite, alpha, duration);
}

void ScaleTo(SceneTweens& tw, SceneObject* object, float scale, double duration) {
    if (object) tw.Scale(*object, scale, duration);
}

// An icon: fade of its sprite and uniform scale, each over its own time.
void IconTo(SceneTweens& tw, SceneObject* icon, float alpha, double fadeTime, float scale,
            double scaleTime) {
    FadeSprite(tw, icon, alpha, fadeTime);
    ScaleTo(tw, icon, scale, scaleTime);
}

// A step that chains on: the given tween when there is one to run, otherwise a plain wait of
// the same length, so the next step still comes on time.
Tween& OrWait(TweenEngine& core, Tween* tween, double duration) {
    return tween ? *tween : core.Wait(duration);
}

}  // namespace

void MainScript::PlayBegins() {
    SceneTweens& tw = Tween();
    TweenEngine& core = GetEngine().TweenCore();
    hasLost = false;
    HideChest(false);
    for (std::size_t i = icon_slot::kFirstHome; i <= icon_slot::kLastHome; ++i) IconTo(tw, scene.allIcons.at(i), 0, 0.6, 0, 0.6);

    // The daily challenge keeps the play button a little longer while its board comes in.
    double shrinkTime = 0.6;
    if (onDailyChallenge) {
        const std::string key = "dcHigh_" + std::to_string(dailyChallenge ? dailyChallenge->currentLevelNum : 0);
        const int best = Prefs().GetInt(key);
        Log().Write(key);
        Log().Write(std::to_string(best));
        if (scene.highScoreText) scene.highScoreText->SetText("<size=75%>Highscore<size=100%>\n" + std::to_string(best));
        shrinkTime = 1.0;
    } else if (dailyChallenge && levelNumber >= dailyChallenge->dcAppearsLvl) {
        tw.Scale(dailyChallenge->Object(), 0, 0.2);
    }

    // The swipe hint is out of sight at 2.9 s of its loop: it waits there.
    core.Goto(tween_id::kSwipeHint, 2.9, false);
    core.Pause(tween_id::kSwipeHint);
    if (SceneObject* divider = scene.allIcons.at(icon_slot::kDivider)) tw.LocalMoveY(*divider, kDividerPlayY, 1.5);
    IconTo(tw, scene.allIcons.at(icon_slot::kLeaderboard), 0, 0.6, 0, 0.6);
    if (scene.highScoreText) {
        tw.LocalMoveY(scene.highScoreText->Object(), kCaptionPlayY, 1.0);
        tw.Scale(scene.highScoreText->Object(), 0.8f, 1.0);
    }
    FadeSprite(tw, scene.playButton, 0, 0.6);
    core.Pause(tween_id::kPlayRing);
    if (scene.scoreText) scene.scoreText->SetText(std::to_string(scores));

    mt::Tween* shrink = scene.playButton ? &tw.Scale(*scene.playButton, 0, shrinkTime) : nullptr;
    OrWait(core, shrink, shrinkTime).OnComplete([this] { PlayBeginsAction(); });
}

void MainScript::PlayBeginsAction() {
    SceneTweens& tw = Tween();
    TweenEngine& core = GetEngine().TweenCore();
    if (levelNumber > tutorialLevelsCount) {
        if (onDailyChallenge) {
            IconTo(tw, scene.dailyLBIcon, 0.7f, 0.2, 0.92f, 0.6);
        } else if (levelNumber < kResetShownFromLevel) {
            IconTo(tw, scene.allIcons.at(icon_slot::kReset), 0, 0.1, 0, 0.1);
        } else {
            IconTo(tw, scene.allIcons.at(icon_slot::kReset), 0.7f, 0.2, 0.45f, 0.6);
        }
    }

    const float fill = targetScore != 0 ? static_cast<float>(scores) / static_cast<float>(targetScore) : 1.0f;
    mt::Tween* fillTween = scene.progressBar ? &tw.Fill(*scene.progressBar, fill, 0.6) : nullptr;
    OrWait(core, fillTween, 0.6).SetDelay(0.4).OnComplete([this] { PlayFullyLoaded(); });
    if (scene.progressTxt) scene.progressTxt->SetText(std::to_string(targetScore));

    // The back icon, and with it the goal flag, undo and go: the way home hides all of them, so
    // every play brings them back in.
    for (std::size_t i : {icon_slot::kBack, icon_slot::kGoal, icon_slot::kUndo, icon_slot::kGo}) IconTo(tw, scene.allIcons.at(i), 0.73f, 0.2, 0.6f, 0.6);

    if (scene.playButton) scene.playButton->SetActive(false);
    gameScreen = GameScreen::AtPlay;
    TurnAction(false);

    if (onDailyChallenge) {
        if (scene.scoreText) {
            scene.scoreText->Object().SetPosition(kDailyScorePosition);
            tw.Fade(*scene.scoreText, 1, 0.6);
        }
        return;
    }
    ChangeGoal();
    TutorialHelp();
}

void MainScript::PlayFullyLoaded() { transitioning = false; }

void MainScript::BackToMenu() {
    SceneTweens& tw = Tween();
    TweenEngine& core = GetEngine().TweenCore();
    // The board is left: so is the choice of a continue's tiles.
    EndTileSelection();
    if (onDailyChallenge && dailyChallenge) {
        // The return routine clears the daily score first; the level's own score comes back from
        // the store. The routine calls BackToMenuAction when the daily board has gone home.
        GetEngine().StartRoutine(dailyChallenge->DailyChallengeReturn(), dailyChallenge);
        scores = Prefs().GetInt("scoreMem");
        if (scene.scoreText) tw.Fade(*scene.scoreText, 0, 0.6);
        IconTo(tw, scene.dailyLBIcon, 0, 0.2, 0, 0.6);
    } else {
        mt::Tween* fade = scene.scoreText ? &tw.Fade(*scene.scoreText, 0, 0.6) : nullptr;
        OrWait(core, fade, 0.6).OnComplete([this] { BackToMenuAction(); });
        if (dailyChallenge) dailyChallenge->DailyChallengeAppear();
    }
    onDailyChallenge = false;
    gameScreen = GameScreen::Transitioning;

    for (std::size_t i = icon_slot::kFirstPlay; i <= icon_slot::kLastPlay; ++i) IconTo(tw, scene.allIcons.at(i), 0, 0.2, 0, 0.6);
    if (areYouSure) AreYouSure();
    ScaleTo(tw, scene.playButton, 0.7f, 0.2);
    if (scene.progressBarParent) tw.Fade(*scene.progressBarParent, 0, 0.2);
    ScaleTo(tw, scene.targetNumberGO, 0, 0.2);
    if (scene.gameOverText) {
        if (auto* label = scene.gameOverText->GetComponentInChildren<TextLabel>()) tw.Fade(*label, 0, 0.2);
        tw.Scale(*scene.gameOverText, 0, 0.2);
    }
    core.Kill(tween_id::kRewardAd);
    IconTo(tw, scene.allIcons.at(icon_slot::kContinueOffer), 0, 0.2, 0, 0.2);
    if (scene.stageStars) {
        if (auto* group = scene.stageStars->GetComponent<CanvasGroup>()) tw.Fade(*group, 0, 0.2);
    }
}

void MainScript::BackToMenuAction() {
    SceneTweens& tw = Tween();
    TweenEngine& core = GetEngine().TweenCore();
    if (dailyChallenge && levelNumber >= dailyChallenge->dcAppearsLvl) tw.Scale(dailyChallenge->Object(), 1, 0.2);
    if (scene.progressBar) scene.progressBar->fillAmount = 0;
    for (std::size_t i = icon_slot::kFirstHome; i <= icon_slot::kLastHome; ++i) IconTo(tw, scene.allIcons.at(i), 0.75f, 0.6, 0.75f, 0.6);
    ShowChest();
    IconTo(tw, scene.allIcons.at(icon_slot::kLeaderboard), 0.75f, 0.6, 1, 0.6);
    if (SceneObject* divider = scene.allIcons.at(icon_slot::kDivider)) tw.LocalMoveY(*divider, kDividerHomeY, 1.5);
    if (scene.highScoreText) {
        tw.LocalMoveY(scene.highScoreText->Object(), kCaptionHomeY, 1.0);
        tw.Scale(scene.highScoreText->Object(), 1, 1.0);
    }
    core.Play(tween_id::kPlayRing);

    SpriteRenderer* playSprite = scene.playButton ? scene.playButton->GetComponent<SpriteRenderer>() : nullptr;
    mt::Tween* fadeIn = playSprite ? &tw.Fade(*playSprite, 0.75f, 0.6) : nullptr;
    OrWait(core, fadeIn, 0.6).OnComplete([this] { BackToMenuComplete(); });
    if (scene.playButton) scene.playButton->SetActive(true);
    initialise = true;
}

void MainScript::BackToMenuComplete() {
    gameScreen = GameScreen::AtHome;
    if (dailyChallenge) dailyChallenge->NewDailyChallengeDayCheck(false);
}

}  // namespace mt
