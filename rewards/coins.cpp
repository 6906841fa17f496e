// Coins: the award that flies from the stage stars into the chest, one coin credited as each
// arrives, and the coin store's grant.
#include <string>

#include "game/level_reader.h"
#include "game/main_script.h"
#include "scene/addresses.h"

namespace mt {

namespace {
// The number of coins drawn per purchase, whatever the amount; StoreCoinsPlus divides by the same
// ten.
constexpr int kStoreCoins = 10;
}  // namespace

// Shows the chest and launches one coin per star: two for a daily challenge, otherwise as many as
// the current stage's number. The balance does not change here; CoinsPlus raises it as each coin
// lands.
void MainScript::CoinsFly() {
    if (scene.chestText) scene.chestText->SetText(std::to_string(Prefs().GetInt("coins")));
    if (scene.chest) {
        if (auto* sprite = scene.chest->GetComponent<SpriteRenderer>()) Tween().Fade(*sprite, 1, 0.3);
    }
    if (scene.chestText) Tween().Fade(*scene.chestText, 0.95f, 0.3);
    const int n = onDailyChallenge ? 2 : (levelManager ? levelManager->currentStage : 0);
    if (n <= 0 || !scene.coin || !scene.stageStars) return;
    Engine& engine = GetEngine();
    for (int i = 0; i < n; ++i) {
        // Coins leave 0.2 s apart: the first three at 0, 0.2 and 0.4 s.
        const double t = i / 5.0;
        SceneObject* star = scene.stageStars->Child(i);
        if (!star) throw std::out_of_range("no stage star " + std::to_string(i) + " for a coin");
        SceneObject& flying = engine.Instantiate(*scene.coin, scene.coinsParent);
        flying.SetActive(true);
        flying.SetPosition(star->Position());
        flying.transform.localEulerAngles = {0, 0, 0};
        Tween().Scale(flying, Vec3{1.15f, 1.15f, 1}, 0.1).SetDelay(t);
        Tween().LocalMove(flying, {2.6f, 5.79f, -0.5f}, 0.8).SetDelay(t);
        // The flight ends at t + 0.8. The punch overlaps its end, from t + 0.7 to t + 0.9, and its
        // completion credits the coin just as the shrinking below begins.
        Tween().PunchScale(flying, {0.13f, 0.13f, 0}, 0.2, 5, 0).SetDelay(t + 0.7).OnComplete([this] { CoinsPlus(); });
        // The callback runs long after this loop, so it keeps its own copy of the pointer; the
        // coin is destroyed at t + 1.2, after its credit.
        SceneObject* copy = &flying;
        Tween().Scale(flying, 0, 0.3).SetDelay(t + 0.9).OnComplete([copy, &engine] { engine.Destroy(copy); });
    }
}

// The balance is read from the prefs at every landing, so coins arriving one after another add up
// and a change made in between is kept.
void MainScript::CoinsPlus() {
    const int b = Prefs().GetInt("coins");
    ButtonPressedSound(sound::kCoinEarn);
    const int balance = AddSaturating(b, 1);
    Prefs().SetInt("coins", balance);
    if (scene.chestText) scene.chestText->SetText(std::to_string(balance));
}

// Two balances run side by side: the saved one gets the whole amount at once, while
// `tempCoinCount` starts at the old balance and only drives the labels. Both lists are read with
// at() before the grant, so a bad index throws with nothing changed.
void MainScript::StoreCoinsFly(int storeButton) {
    const int amount = coinBuyAmounts.at(static_cast<std::size_t>(storeButton));
    SceneObject* from = scene.storeCoinPositions.at(static_cast<std::size_t>(storeButton));
    const int b = Prefs().GetInt("coins");
    tempCoinCount = b;
    Prefs().SetInt("coins", AddSaturating(b, amount));  // the grant does not wait for the coins
    if (!scene.coin || !from) return;
    Engine& engine = GetEngine();
    for (int i = 0; i < kStoreCoins; ++i) {
        const double t = 0.125 * i;
        SceneObject& flying = engine.Instantiate(*scene.coin, scene.coinsParent);
        flying.SetActive(true);
        flying.SetPosition(from->Position());
        flying.transform.localEulerAngles = {0, 0, 0};
        Tween().Scale(flying, Vec3{1.15f, 1.15f, 1}, 0.1).SetDelay(t);
        Tween().LocalMove(flying, {0, 3.36f, -0.5f}, 0.6).SetDelay(t);
        Tween().PunchScale(flying, {0.13f, 0.13f, 0}, 0.2, 5, 0).SetDelay(t + 0.5).OnComplete([this, storeButton] {
            StoreCoinsPlus(storeButton);
        });
        SceneObject* copy = &flying;
        Tween().Scale(flying, 0, 0.3).SetDelay(t + 0.7).OnComplete([copy, &engine] { engine.Destroy(copy); });
    }
}

// Each landing adds a tenth of the amount to the shown count: 50 coins bought on a balance of 20
// run through 25, 30 and so on up to 70, which is the saved balance. The division is whole, so the
// tenths add up exactly for multiples of ten.
void MainScript::StoreCoinsPlus(int storeButton) {
    ButtonPressedSound(sound::kCoinEarn);
    tempCoinCount = AddSaturating(tempCoinCount, coinBuyAmounts.at(static_cast<std::size_t>(storeButton)) / 10);
    // Every label that shows the balance counts up with the store's, the quick buy's popup too.
    ShowBalance(tempCoinCount);
}

void MainScript::ShowBalance(int balance) {
    const std::string text = std::to_string(balance);
    for (TextLabel* label : {scene.chestText, scene.continueChestText, scene.storeChestText}) {
        if (label) label->SetText(text);
    }
    // The popup counts as open once its scale is above 0.1; while it is shut its label keeps its
    // old text.
    const bool isRetryOpen = scene.retryDCPopup && scene.retryDCPopup->transform.localScale.x > 0.1f;
    if (scene.dcRetryChestText && isRetryOpen) scene.dcRetryChestText->SetText(text);
}

}  // namespace mt
