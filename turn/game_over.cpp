// A level without a path left: the game-over text with the continue offer (or, on the daily
// challenge, a headline and the hours until the next one), tutorial level 2 built again, and the
// idle hint that shakes the pair the move search found.
#include "turn/game_over.h"

#include <cstddef>
#include <string>

#include "engine/number_text.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/attempts.h"
#include "progress/daily_challenge.h"
#include "scene/addresses.h"

namespace mt {

namespace {

TextLabel* GameOverLabel(const MainScript& main) {
    return main.scene.gameOverText ? main.scene.gameOverText->GetComponentInChildren<TextLabel>() : nullptr;
}

// The game-over text comes in: fade to 1 in 0.2 s, scale to 1 in 0.5 s.
void ShowGameOverText(MainScript& main) {
    if (TextLabel* label = GameOverLabel(main)) main.Tween().Fade(*label, 1, 0.2);
    if (main.scene.gameOverText) main.Tween().Scale(*main.scene.gameOverText, 1, 0.5);
}

void ShowIcon(MainScript& main, SceneObject* icon, double fadeSeconds, double scaleSeconds) {
    if (!icon) return;
    if (auto* sprite = icon->GetComponent<SpriteRenderer>()) main.Tween().Fade(*sprite, 0.75f, fadeSeconds);
    main.Tween().Scale(*icon, 0.45f, scaleSeconds);
}

}  // namespace

void turn::EndWithoutMoves(MainScript& main) {
    if (main.isLegalMove || main.spawnSpaceSearching) return;
    if (main.levelNumber == 2) {
        if (main.basesCompleted == 0 && main.levelManager) {
            main.GetEngine().StartRoutine(main.levelManager->NextLevel(2), main.levelManager);
        }
        if (TextLabel* label = GameOverLabel(main)) label->SetText("One swipe\n<size=75%>Try again");
        ShowGameOverText(main);
    } else if (main.basesCompleted == 0) {
        if (TextLabel* label = GameOverLabel(main)) label->SetText("Game Over!\n<size=70%>No moves left");
        main.YouLost();
    }
}

void MainScript::YouLost() {
    hasLost = true;
    if (onDailyChallenge) {
        Services& services = GetEngine().GetServices();
        const float hours = DailyChallenge::TimeTillNewDC(services.clock.NowUtcMillis());
        const int k = GameRandom(*this).Range(0, static_cast<int>(congratTexts.size()));
        const std::string headline =
            k >= 0 && static_cast<std::size_t>(k) < congratTexts.size() ? congratTexts[static_cast<std::size_t>(k)] : "";
        if (TextLabel* label = GameOverLabel(*this)) {
            label->SetText(headline + "\n<size=70%>New level in " + OneDecimalText(hours) + " hours");
        }
        if (Prefs().GetInt("retryDC") == 0) {
            CoinsFly();
            Prefs().SetInt("retryDC", 1);
        }
        if (scene.retryDailyButton) Tween().Scale(*scene.retryDailyButton, 0.45f, 0.5);
    } else {
        ShowIcon(*this, scene.allIcons.at(icon_slot::kReset), 0.2, 0.6);
        SceneObject* offer = scene.allIcons.at(icon_slot::kContinueOffer);
        ShowIcon(*this, offer, 0.2, 0.2);
        if (offer) {
            // The continue offer pulses until a continue is granted or play ends.
            Tween()
                .PunchScale(*offer, {0.05f, 0.05f, 0}, 1.6, 0, 0)
                .SetLoops(-1, LoopType::Yoyo)
                .SetDelay(0.25)
                .SetId(tween_id::kRewardAd);
        }
    }
    ShowGameOverText(*this);
    ButtonPressedSound(sound::kLevelFail);
}

void MainScript::HelpShakeTiles() {
    if (shakeTiles.size() < 2) return;
    for (std::size_t i = 0; i < 2; ++i) {
        if (Cell* cell = shakeTiles[i]) Tween().PunchScale(*cell, {0.14f, 0.14f, 0}, 0.4, 5, 0);
    }
    ButtonPressedSound(sound::kHint);
}

}  // namespace mt
