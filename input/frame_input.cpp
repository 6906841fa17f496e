// The controller's per-frame handler: the long press and idle-hint timers, the keys, and every
// tap on a touchable object, told apart by its target code (the local z of its transform).
#include <array>
#include <cmath>
#include <string>

#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/daily_challenge.h"
#include "rewards/leaderboard_screen.h"
#include "scene/addresses.h"

namespace mt {

namespace {

namespace code = target_code;

// z × 10^k rounded to the nearest integer, halves to even (in single precision, as the game
// computes it).
long R(float z, float scale) { return std::lrint(z * scale); }

bool IsPopupOpen(const SceneObject* popup) { return popup && popup->transform.localScale.x >= 0.1f; }

TextLabel* LabelOf(SceneObject* object) {
    return object ? object->GetComponentInChildren<TextLabel>() : nullptr;
}

// How a row compares the tapped object's code with its own: whole codes exactly, the others
// through z × 10, × 100 or × 1000 rounded.
enum class Form { Exact, R10, R100, R1000 };

float ScaleOf(Form form) {
    switch (form) {
        case Form::Exact: return 1;
        case Form::R10: return 10;
        case Form::R100: return 100;
        case Form::R1000: return 1000;
    }
    return 1;
}

// What a guard that does not hold does with the tap: leave it to the rows below, or end it.
enum class OnFail { FallThrough, Stop };

struct Guard {
    bool (*holds)(const MainScript&) = nullptr;  // none: always holds
    OnFail onFail = OnFail::FallThrough;
};

struct DispatchRow {
    const char* what;  // for the reader
    float first;       // the code tested; with `last`, a range of codes in the row's form
    float last;
    Form form;
    std::array<Guard, 2> guards;  // tried in order
    void (*effect)(MainScript&, float z);  // z: the tapped code
};

bool Matches(const DispatchRow& row, float z) {
    if (row.form == Form::Exact) return z == row.first;
    const float scale = ScaleOf(row.form);
    const long r = R(z, scale);
    return r >= R(row.first, scale) && r <= R(row.last, scale);
}

bool AtHome(const MainScript& m) { return m.gameScreen == GameScreen::AtHome; }
bool AtPlay(const MainScript& m) { return m.gameScreen == GameScreen::AtPlay; }

constexpr Guard kAtHome{AtHome};
constexpr Guard kAtPlay{AtPlay};
constexpr Guard kNone{};

int Coins(MainScript& m) { return m.Prefs().GetInt("coins"); }

void Shake(MainScript& m, SceneObject* target) {
    if (target) m.Tween().ShakeRotation(*target, 0.3, {0, 0, 110}, 10, 20, true);
}

SceneObject* DailyObject(MainScript& m) {
    return m.dailyChallenge ? &m.dailyChallenge->Object() : nullptr;
}

// The dispatch chain, in the order the rows are tried. The first row whose test and guards all
// hold is carried out and ends the tap; a row whose test holds but a guard does not falls
// through to the next row, or ends the tap when that guard says so.
const std::array<DispatchRow, 22> kDispatchRows = {{
    {"play", code::kPlay, code::kPlay, Form::Exact, {kAtHome, kNone},
     [](MainScript& m, float) {
         m.ButtonPressedSound(sound::kGameStart);
         m.hasLost = false;
         m.transitioning = true;
         m.PlayBegins();
     }},
    {"the ray blocker behind a popup", code::kRayBlocker, code::kRayBlocker, Form::R100,
     {kNone, kNone}, [](MainScript& m, float) { m.Log().Write("RAY BLOCKER!"); }},
    {"sound on/off", code::kSound, code::kSound, Form::Exact, {kAtHome, kNone},
     [](MainScript& m, float) { m.SoundOnOff(); }},
    {"privacy policy", code::kPrivacy, code::kPrivacy, Form::Exact, {kNone, kNone},
     [](MainScript& m, float) {
         m.GetEngine().GetServices().app.OpenUrl(m.settings.privacyPolicyUrl);
         m.ButtonPressedSound(sound::kButton);
     }},
    {"coin packs", code::kStoreGift, code::kStoreLast, Form::R1000,
     {Guard{[](const MainScript& m) { return m.canBuyCoins; }}, kNone},
     [](MainScript& m, float z) {
         const long r = R(z, 1000);
         m.ButtonPressedSound(sound::kButton);
         const auto entry = static_cast<std::size_t>(r - 769);
         if (UIButton* button = m.scene.purchaseButtons.at(entry)) button->Invoke();
         m.canBuyCoins = false;
         m.Log().Write("BUTTON #" + std::to_string(r - 770));
     }},
    {"help", code::kHelp, code::kHelp, Form::Exact,
     {kAtHome, Guard{[](const MainScript& m) { return m.canPressHelp; }, OnFail::Stop}},
     [](MainScript& m, float) {
         SceneObject* dailyObject = DailyObject(m);
         if (m.dailyChallenge && m.levelNumber >= m.dailyChallenge->dcAppearsLvl && dailyObject) {
             m.Tween().Scale(*dailyObject, 0, 0);
         }
         m.HowToPlay();
         m.ButtonPressedSound(sound::kButton);
     }},
    {"night mode", code::kNightMode, code::kNightMode, Form::Exact, {kAtHome, kNone},
     [](MainScript& m, float) {
         m.NightMode();
         m.ButtonPressedSound(sound::kButton);
     }},
    {"leaderboards", code::kLeaderboard, code::kLeaderboard, Form::R10,
     {Guard{[](const MainScript& m) { return m.canPressLeaderboard; }, OnFail::Stop}, kNone},
     [](MainScript& m, float) {
         if (m.onDailyChallenge) m.SendScoreToLeaderboard();
         m.GetEngine().StartRoutine(m.ShowLeaderboard(), &m);
         m.ButtonPressedSound(sound::kButton);
     }},
    {"rate", code::kRate, code::kRate, Form::R100, {kNone, kNone},
     [](MainScript& m, float) {
         if (!m.rateClicked) {
             if (m.isAndroid) {
                 m.GetEngine().GetServices().app.OpenUrl(
                     "market://details?id=" + m.GetEngine().GetServices().app.BundleIdentifier());
             }
             if (m.scene.rateText) m.scene.rateText->SetText("\n\n\n\n\nThank you!");
             m.rateClicked = true;
         } else if (m.scene.ratePopup) {
             m.Tween().Scale(*m.scene.ratePopup, 0, 0.2).OnComplete([&m] {
                 if (m.levelManager) m.levelManager->CreatePendingLevel();
             });
         }
         m.ButtonPressedSound(sound::kButton);
     }},
    {"not now", code::kSkipRating, code::kSkipRating, Form::R100, {kNone, kNone},
     [](MainScript& m, float) {
         if (m.scene.ratePopup) {
             m.Tween().Scale(*m.scene.ratePopup, 0, 0.15).OnComplete([&m] {
                 if (m.levelManager) m.levelManager->CreatePendingLevel();
             });
         }
         m.Log().Write("SKIP RATING");
         m.ButtonPressedSound(sound::kButton);
     }},
    {"the continue offer", code::kContinueOffer, code::kContinueOffer, Form::R10, {kNone, kNone},
     [](MainScript& m, float) {
         if (m.scene.continueChestText) m.scene.continueChestText->SetText(std::to_string(Coins(m)));
         if (m.scene.popupContinue) m.Tween().Scale(*m.scene.popupContinue, 1, 0.2);
         m.ButtonPressedSound(sound::kButton);
     }},
    {"buy a continue", code::kBuyContinue, code::kBuyContinue, Form::R100, {kNone, kNone},
     [](MainScript& m, float) {
         if (Coins(m) < m.rewadCoinsPrice) {
             Shake(m, m.scene.continueChest);
             m.ButtonPressedSound(sound::kChestRattle);
         } else {
             // The price is taken when the two tiles go (RewardedAdRemoveTiles), in the frame
             // that saves the board without them: a kill in between costs nothing.
             if (m.scene.popupContinue) m.Tween().Scale(*m.scene.popupContinue, 0, 0.15);
             m.RewardedAdGranted();
             m.ButtonPressedSound(sound::kLevelWin);
         }
     }},
    {"close", code::kClosePopup, code::kClosePopup, Form::R100, {kNone, kNone},
     [](MainScript& m, float) {
         SceneTweens& tw = m.Tween();
         if (m.scene.popupBuyCoins && m.scene.popupBuyCoins->transform.localScale.x > 0.1f) {
             if (m.scene.popupContinue) m.scene.popupContinue->SetActive(true);
             if (m.scene.retryDCPopup) m.scene.retryDCPopup->SetActive(true);
             const std::string balance = std::to_string(Coins(m));
             for (TextLabel* label : {m.scene.chestText, m.scene.continueChestText, m.scene.dcRetryChestText}) {
                 if (label) label->SetText(balance);
             }
             tw.Scale(*m.scene.popupBuyCoins, 0, 0.15);
             if (m.scene.coinsParent) {
                 tw.Scale(*m.scene.coinsParent, 0, 0.1);
                 tw.Scale(*m.scene.coinsParent, 1, 0.1).SetDelay(2);
             }
             SceneObject* dailyObject = DailyObject(m);
             if (AtHome(m) && m.dailyChallenge &&
                 m.levelNumber >= m.dailyChallenge->dcAppearsLvl && dailyObject) {
                 tw.Scale(*dailyObject, 1, 0.05);
             }
         } else if (m.scene.popupContinue) {
             tw.Scale(*m.scene.popupContinue, 0, 0.15);
         }
         m.ButtonPressedSound(sound::kButton);
         m.ButtonPressedSound(sound::kButton);
     }},
    {"the daily challenge", code::kDailyChallenge, code::kDailyChallenge, Form::R100,
     {kAtHome, Guard{[](const MainScript& m) { return !m.onDailyChallenge; }, OnFail::Stop}},
     [](MainScript& m, float) {
         m.ButtonPressedSound(sound::kGameStart);
         m.gameScreen = GameScreen::Transitioning;
         if (SceneObject* dailyObject = DailyObject(m)) {
             auto* collider = dailyObject->GetComponent<BoxCollider2D>();
             if (collider) collider->enabled = false;
         }
         if (m.dailyChallenge) {
             m.GetEngine().StartRoutine(m.dailyChallenge->DailyChallengeStart(), m.dailyChallenge);
         }
     }},
    {"quick buys", code::kQuickBuyFirst, code::kQuickBuyLast, Form::R10,
     {Guard{[](const MainScript& m) { return m.canBuy; }}, kNone},
     [](MainScript& m, float z) {
         const auto entry = static_cast<std::size_t>(std::lrint(z * 10 - 4));
         if (UIButton* button = m.scene.purchaseButtons.at(entry)) button->Invoke();
         m.canBuy = false;
     }},
    {"reset the level", code::kReset, code::kReset, Form::Exact,
     {Guard{[](const MainScript& m) { return AtPlay(m) && m.movingFinished; }}, kNone},
     [](MainScript& m, float) {
         m.GetEngine().StartRoutine(m.ResetMap(), &m);
         m.ButtonPressedSound(sound::kReset);
     }},
    {"the daily retry offer", code::kRetryDailyOffer, code::kRetryDailyOffer, Form::R10,
     {kNone, kNone},
     [](MainScript& m, float) {
         if (m.scene.dcRetryChestText) m.scene.dcRetryChestText->SetText(std::to_string(Coins(m)));
         if (m.scene.retryDCPopup) m.Tween().Scale(*m.scene.retryDCPopup, 1, 0.2);
         m.ButtonPressedSound(sound::kReset);
     }},
    // Not under a resolving turn: the retry empties the board the movers are landing on.
    {"pay a daily retry", code::kPayRetryDaily, code::kPayRetryDaily, Form::R100,
     {Guard{[](const MainScript& m) { return m.movingFinished; }, OnFail::Stop}, kNone},
     [](MainScript& m, float) {
         const int b = Coins(m);
         if (b < m.dcRetryCost) {
             Shake(m, m.scene.dailyChest);
             m.ButtonPressedSound(sound::kChestRattle);
         } else {
             if (m.dailyChallenge) m.dailyChallenge->DailyChallengeReset();
             if (m.scene.dcRetryChestText) m.scene.dcRetryChestText->SetText(std::to_string(b));
             m.HideChest(false);
             m.Prefs().SetInt("coins", b - m.dcRetryCost);
             if (m.scene.retryDCPopup) m.Tween().Scale(*m.scene.retryDCPopup, 0, 0.3);
             if (m.scene.retryDailyButton) m.Tween().Scale(*m.scene.retryDailyButton, 0, 0.2);
             if (TextLabel* label = LabelOf(m.scene.gameOverText)) label->SetText("");
             m.ButtonPressedSound(sound::kLevelWin);
         }
     }},
    {"close the daily retry", code::kCloseRetryDaily, code::kCloseRetryDaily, Form::R100,
     {kNone, kNone},
     [](MainScript& m, float) {
         if (m.scene.retryDCPopup) m.Tween().Scale(*m.scene.retryDCPopup, 0, 0.3);
         m.ButtonPressedSound(sound::kBack);
     }},
    {"undo", code::kUndo, code::kUndo, Form::Exact,
     {Guard{[](const MainScript& m) { return AtPlay(m) && m.movingFinished && m.canUndo; }},
      kNone},
     [](MainScript& m, float) {
         m.UndoMoves(false);
         m.ButtonPressedSound(sound::kButton);
     }},
    {"go", code::kGo, code::kGo, Form::Exact, {kAtPlay, kNone},
     [](MainScript& m, float) {
         if (m.fillCount == static_cast<int>(m.allBlocks.size()) && m.completedPaths.size() == 1 &&
             !m.areYouSure) {
             m.AreYouSure();
         } else if (!m.completedPaths.empty() && m.movingFinished) {
             // Go resolves the paths drawn so far (taking the notice down if it is up).
             if (m.areYouSure) m.AreYouSure();
             m.movingFinished = false;
             m.movingComplete = false;
             m.BlocksMove();
         }
     }},
    // While a turn resolves the tap goes on to the cell tap, which takes no object but a cell.
    {"back", code::kBack, code::kBack, Form::Exact, {Guard{AtPlay, OnFail::Stop}, kNone},
     [](MainScript& m, float) {
         if (m.movingFinished) m.BackButton();
     }},
}};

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
    if (input.GetKeyDown(Key::Escape) && !IsPopupOpen(scene.ratePopup) && !IsPopupOpen(scene.retryDCPopup) &&
        !IsPopupOpen(scene.popupContinue) && !IsPopupOpen(scene.popupBuyCoins)) {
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
    const float z = hit.transform.localPosition.z;
    bool isClaimed = false;
    for (const DispatchRow& row : kDispatchRows) {
        if (!Matches(row, z)) continue;
        isClaimed = true;
        bool isHeld = false;
        for (const Guard& guard : row.guards) {
            if (!guard.holds || guard.holds(*this)) continue;
            if (guard.onFail == OnFail::Stop) return;
            isHeld = true;
            break;
        }
        if (isHeld) continue;
        row.effect(*this, z);
        return;
    }
    // A button no row speaks for fires its own click (the cart and the popups' "Coin store");
    // a code some row tests never does, even when that row's guard held it back.
    if (!isClaimed) {
        if (UIButton* button = hit.GetComponent<UIButton>(); button && button->isInteractable) {
            button->Invoke();
            ButtonPressedSound(sound::kButton);
            return;
        }
    }
    // Any other tap on the play screen is a cell tap.
    if (gameScreen != GameScreen::AtPlay) return;
    if (z == code::kCell && hit.GetComponent<blockScript>()) CellTap(&hit);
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
        ButtonPressedSound(sound::kBack);
        if (scene.coinsParent) {
            for (SceneObject* coin : scene.coinsParent->Children()) Tween().Scale(*coin, 0, 0.1);
        }
        UndoMoves(true);
        BackToMenu();
    }
}

void MainScript::AreYouSure() {
    if (!areYouSure) {
        if (scene.areYouSureText) {
            scene.areYouSureText->SetText("Are you sure?");
            Tween().Fade(*scene.areYouSureText, 0.8f, 0.2);
        }
        areYouSure = true;
    } else {
        if (scene.areYouSureText) Tween().Fade(*scene.areYouSureText, 0, 0.2);
        areYouSure = false;
    }
}

void MainScript::HideOtherPopups() {
    if (scene.popupContinue) scene.popupContinue->SetActive(false);
    if (scene.retryDCPopup) scene.retryDCPopup->SetActive(false);
}

}  // namespace mt
