// The controller's per-frame handler: the long press and idle-hint timers, the keys, and every
// tap on a touchable object, told apart by its target code (the local z of its transform).
#include <cmath>
#include <string>

#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/daily_challenge.h"
#include "rewards/leaderboard_screen.h"

namespace mt {

namespace {

// z × 10^k rounded to the nearest integer, halves to even (in single precision, as the game
// computes it).
long R(float z, float scale) { return std::lrint(z * scale); }

bool IsPopupOpen(const SceneObject* popup) { return popup && popup->transform.localScale.x >= 0.1f; }

// Whether some row of the dispatch chain tests for this code (whatever its guard says). A code
// no row claims belongs to a button that carries its own click (the coin store's openers).
bool IsClaimedCode(float z) {
    const long r10 = R(z, 10), r100 = R(z, 100), r1000 = R(z, 1000);
    for (float whole : {8.0f, 3.0f, 7.0f, 4.0f, 2.0f, 9.0f, 11.0f, 6.0f, 10.0f}) {
        if (z == whole) return true;
    }
    for (long code : {99L, 71L, 72L, 41L, 43L, 27L, 81L, 82L}) {
        if (r100 == code) return true;
    }
    if (r10 == 23 || r10 == 99 || r10 == 96 || (r10 >= 5 && r10 <= 7)) return true;
    return r1000 >= 770 && r1000 <= 775;
}

TextLabel* LabelOf(SceneObject* object) {
    return object ? object->GetComponentInChildren<TextLabel>() : nullptr;
}

}  // namespace

SceneObject* MainScript::PickTouch() const {
    const Engine& engine = GetEngine();
    auto touch = engine.GetInput().GetTouch(0);
    if (!touch) return nullptr;
    const Vec2 world = engine.MainCamera().ScreenToWorld(touch->position);
    auto hit = const_cast<Engine&>(engine).Physics().Pick(world, kDefaultRaycastMask);
    return hit ? &hit->Object() : nullptr;
}

void MainScript::Update() {
    Engine& engine = GetEngine();
    Input& input = engine.GetInput();
    // The leaderboard screen takes every tap and key while it is up, and the game beneath
    // waits: no timers, no taps, no back key. Only a finger that was drawing when the screen
    // came up still ends its trail when it lifts, so no trail is left half drawn.
    if (leaderboardScreen && leaderboardScreen->IsOpen()) {
        leaderboardScreen->HandleInput();
        const auto touch = input.GetTouch(0);
        if (touch && (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) &&
            gameScreen == GameScreen::AtPlay && !livePath.empty()) {
            PathEnded();
        }
        return;
    }
    LongPressStep();
    // The idle hint.
    if (gameScreen == GameScreen::AtPlay && levelNumber > tutorialLevelsCount - 1 && !hasLost) {
        helpShakeTimer += 1;
        if (helpShakeTimer > shakeTime) {
            HelpShakeTiles();
            helpShakeTimer -= shakeTime;
        }
    }
    if (input.GetKeyDown(Key::Escape) && !IsPopupOpen(ratePopup) && !IsPopupOpen(retryDCPopup) &&
        !IsPopupOpen(popupContinue) && !IsPopupOpen(popupBuyCoins)) {
        BackButton();
    }
    // The developer's level key rebuilds the level board: only while that board stands still
    // (not on the daily board, not under a resolving turn, not during a screen change or while
    // the next level is already on its way).
    if (input.GetKeyDown(Key::K) && levelManager && !onDailyChallenge && movingFinished &&
        gameScreen != GameScreen::Transitioning && !levelManager->isLevelChanging) {
        engine.StartRoutine(levelManager->NextLevel(levelNumber), levelManager);
    }
    if (input.GetKeyDown(Key::R)) CoinsFly();

    if (input.TouchCount() < 1 || (levelManager && levelManager->tipActive)) return;
    const auto touch = input.GetTouch(0);
    if (!touch) return;
    if (touch->phase == TouchPhase::Began && !transitioning) {
        if (gameScreen == GameScreen::Transitioning) return;
        SceneObject* hit = PickTouch();
        if (!hit) return;
        Log().Write("HIT: " + hit->name);
        Dispatch(*hit);
        return;
    }
    if (gameScreen != GameScreen::AtPlay) return;
    if (touch->phase == TouchPhase::Moved && pathNumber > 0) {
        PathMoved();
    } else if (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) {
        // A touch the platform cancels ends the path as a lift would.
        PathEnded();
    }
}

void MainScript::Dispatch(SceneObject& hit) {
    PrefStore& prefs = Prefs();
    SceneTweens& tw = Tween();
    const float z = hit.transform.localPosition.z;
    const bool atHome = gameScreen == GameScreen::AtHome;
    const bool atPlay = gameScreen == GameScreen::AtPlay;
    SceneObject* dailyObject = dailyChallenge ? &dailyChallenge->Object() : nullptr;
    auto coins = [&] { return prefs.GetInt("coins"); };
    auto shake = [&](SceneObject* target) {
        if (target) tw.ShakeRotation(*target, 0.3, {0, 0, 110}, 10, 20, true);
    };

    if (z == 8 && atHome) {  // play
        ButtonPressedSound(8);
        hasLost = false;
        transitioning = true;
        PlayBegins();
        return;
    }
    if (R(z, 100) == 99) {  // the ray blocker behind a popup
        Log().Write("RAY BLOCKER!");
        return;
    }
    if (z == 3 && atHome) {
        SoundOnOff();
        return;
    }
    if (z == 7) {
        GetEngine().GetServices().app.OpenUrl(settings.privacyPolicyUrl);
        ButtonPressedSound(0);
        return;
    }
    if (const long r = R(z, 1000); r >= 770 && r <= 775 && canBuyCoins) {  // coin packs
        ButtonPressedSound(0);
        if (UIButton* button = purchaseButtons.at(static_cast<std::size_t>(r - 769))) button->Invoke();
        canBuyCoins = false;
        Log().Write("BUTTON #" + std::to_string(r - 770));
        return;
    }
    if (z == 4 && atHome) {  // help
        if (!canPressHelp) return;
        if (dailyChallenge && levelNumber >= dailyChallenge->dcAppearsLvl && dailyObject) tw.Scale(*dailyObject, 0, 0);
        HowToPlay();
        ButtonPressedSound(0);
        return;
    }
    if (z == 2 && atHome) {
        NightMode();
        ButtonPressedSound(0);
        return;
    }
    if (R(z, 10) == 23) {  // leaderboards
        if (!canPressLeaderboard) return;
        if (onDailyChallenge) SendScoreToLeaderboard();
        GetEngine().StartRoutine(ShowLeaderboard(), this);
        ButtonPressedSound(0);
        return;
    }
    if (R(z, 100) == 71) {  // rate
        if (!rateClicked) {
            if (isAndroid) {
                GetEngine().GetServices().app.OpenUrl("market://details?id=" +
                                                      GetEngine().GetServices().app.BundleIdentifier());
            }
            if (rateText) rateText->SetText("\n\n\n\n\nThank you!");
            rateClicked = true;
        } else if (ratePopup) {
            tw.Scale(*ratePopup, 0, 0.2).OnComplete([this] {
                if (levelManager) levelManager->CreatePendingLevel();
            });
        }
        ButtonPressedSound(0);
        return;
    }
    if (R(z, 100) == 72) {  // not now
        if (ratePopup) {
            tw.Scale(*ratePopup, 0, 0.15).OnComplete([this] {
                if (levelManager) levelManager->CreatePendingLevel();
            });
        }
        Log().Write("SKIP RATING");
        ButtonPressedSound(0);
        return;
    }
    if (R(z, 10) == 99) {  // the continue offer
        if (continueChestText) continueChestText->SetText(std::to_string(coins()));
        if (popupContinue) tw.Scale(*popupContinue, 1, 0.2);
        ButtonPressedSound(0);
        return;
    }
    if (R(z, 100) == 41) {  // buy a continue
        if (coins() < rewadCoinsPrice) {
            shake(continueChest);
            ButtonPressedSound(14);
        } else {
            // The price is taken when the two tiles go (RewardedAdRemoveTiles), in the frame
            // that saves the board without them: a kill in between costs nothing.
            if (popupContinue) tw.Scale(*popupContinue, 0, 0.15);
            RewardedAdGranted();
            ButtonPressedSound(7);
        }
        return;
    }
    if (R(z, 100) == 43) {  // close
        if (popupBuyCoins && popupBuyCoins->transform.localScale.x > 0.1f) {
            if (popupContinue) popupContinue->SetActive(true);
            if (retryDCPopup) retryDCPopup->SetActive(true);
            const std::string balance = std::to_string(coins());
            for (TextLabel* label : {chestText, continueChestText, dcRetryChestText}) {
                if (label) label->SetText(balance);
            }
            tw.Scale(*popupBuyCoins, 0, 0.15);
            if (coinsParent) {
                tw.Scale(*coinsParent, 0, 0.1);
                tw.Scale(*coinsParent, 1, 0.1).SetDelay(2);
            }
            if (atHome && dailyChallenge && levelNumber >= dailyChallenge->dcAppearsLvl && dailyObject) {
                tw.Scale(*dailyObject, 1, 0.05);
            }
        } else if (popupContinue) {
            tw.Scale(*popupContinue, 0, 0.15);
        }
        ButtonPressedSound(0);
        ButtonPressedSound(0);
        return;
    }
    if (R(z, 100) == 27 && atHome) {  // the daily challenge
        if (onDailyChallenge) return;
        ButtonPressedSound(8);
        gameScreen = GameScreen::Transitioning;
        if (dailyObject) {
            if (auto* collider = dailyObject->GetComponent<BoxCollider2D>()) collider->enabled = false;
        }
        if (dailyChallenge) GetEngine().StartRoutine(dailyChallenge->DailyChallengeStart(), dailyChallenge);
        return;
    }
    if (const long r = R(z, 10); r >= 5 && r <= 7 && canBuy) {  // quick buys
        if (UIButton* button = purchaseButtons.at(static_cast<std::size_t>(std::lrint(z * 10 - 4)))) button->Invoke();
        canBuy = false;
        return;
    }
    if (z == 9 && atPlay && movingFinished) {  // reset the level
        GetEngine().StartRoutine(ResetMap(), this);
        ButtonPressedSound(4);
        return;
    }
    if (R(z, 10) == 96) {  // the daily retry offer
        if (dcRetryChestText) dcRetryChestText->SetText(std::to_string(coins()));
        if (retryDCPopup) tw.Scale(*retryDCPopup, 1, 0.2);
        ButtonPressedSound(4);
        return;
    }
    if (R(z, 100) == 81) {  // pay a daily retry
        // Not under a resolving turn: the retry empties the board the movers are landing on.
        if (!movingFinished) return;
        const int b = coins();
        if (b < dcRetryCost) {
            shake(dailyChest);
            ButtonPressedSound(14);
        } else {
            if (dailyChallenge) dailyChallenge->DailyChallengeReset();
            if (dcRetryChestText) dcRetryChestText->SetText(std::to_string(b));
            HideChest(false);
            prefs.SetInt("coins", b - dcRetryCost);
            if (retryDCPopup) tw.Scale(*retryDCPopup, 0, 0.3);
            if (retryDailyButton) tw.Scale(*retryDailyButton, 0, 0.2);
            if (TextLabel* label = LabelOf(gameOverText)) label->SetText("");
            ButtonPressedSound(7);
        }
        return;
    }
    if (R(z, 100) == 82) {  // close the daily retry
        if (retryDCPopup) tw.Scale(*retryDCPopup, 0, 0.3);
        ButtonPressedSound(1);
        return;
    }
    if (z == 11 && atPlay && movingFinished && canUndo) {
        UndoMoves(false);
        ButtonPressedSound(0);
        return;
    }
    if (z == 6 && atPlay) {  // go
        if (fillCount == static_cast<int>(allBlocks.size()) && completedPaths.size() == 1 && !areYouSure) {
            AreYouSure();
        } else if (!completedPaths.empty() && movingFinished) {
            // Go resolves the paths drawn so far (taking the notice down if it is up).
            if (areYouSure) AreYouSure();
            movingFinished = false;
            movingComplete = false;
            BlocksMove();
        }
        return;
    }
    if (z == 10) {  // back
        if (!atPlay) return;
        if (movingFinished) {
            BackButton();
            return;
        }
    } else if (!IsClaimedCode(z)) {
        // A button no row speaks for fires its own click (the cart and the popups' "Coin store").
        if (UIButton* button = hit.GetComponent<UIButton>(); button && button->isInteractable) {
            button->Invoke();
            ButtonPressedSound(0);
            return;
        }
    }
    if (!atPlay) return;
    if (z == 0 && hit.GetComponent<blockScript>()) CellTap(&hit);
}

void MainScript::BackButton() {
    if (gameScreen == GameScreen::AtHome) {
        if (isHowToPlay) {
            if (canPressHelp) HowToPlay();
        } else {
            Log().Write("QUITTING!");
            GetEngine().GetServices().app.Quit();
        }
    } else if (gameScreen == GameScreen::AtPlay && !transitioning && movingFinished) {
        // (While a turn resolves the back key waits, as the back button does: dropping the
        // paths under the movers would score merges the board never makes.)
        SaveData();
        ButtonPressedSound(1);
        if (coinsParent) {
            for (SceneObject* coin : coinsParent->Children()) Tween().Scale(*coin, 0, 0.1);
        }
        UndoMoves(true);
        BackToMenu();
    }
}

void MainScript::AreYouSure() {
    if (!areYouSure) {
        if (areYouSureText) {
            areYouSureText->SetText("Are you sure?");
            Tween().Fade(*areYouSureText, 0.8f, 0.2);
        }
        areYouSure = true;
    } else {
        if (areYouSureText) Tween().Fade(*areYouSureText, 0, 0.2);
        areYouSure = false;
    }
}

void MainScript::HideOtherPopups() {
    if (popupContinue) popupContinue->SetActive(false);
    if (retryDCPopup) retryDCPopup->SetActive(false);
}

}  // namespace mt
