// The treasure chest with the coin balance: shown on the home screen, hidden for play; and the
// reward a bought continue grants.
#include <string>

#include "game/main_script.h"
#include "scene/addresses.h"

namespace mt {

// Position and angle are set at once, while sprite and labels fade in. They have to be set on each
// call, because HideChest ends by moving the chest away and turning it upright. The coin count is
// read afresh from the prefs.
void MainScript::ShowChest() {
    if (scene.chestText2) Tween().Fade(*scene.chestText2, 1, 0.2);
    if (scene.chestText) scene.chestText->SetText(std::to_string(Prefs().GetInt("coins")));
    if (scene.chest) {
        scene.chest->transform.localPosition = {2.27f, 3.78f, 1.66f};
        scene.chest->transform.localEulerAngles = {0, 0, -5.6f};
        if (auto* sprite = scene.chest->GetComponent<SpriteRenderer>()) Tween().Fade(*sprite, 1, 0.2);
    }
    if (scene.chestText) Tween().Fade(*scene.chestText, 0.95f, 0.2);
}

// With `isDelay` the whole sequence starts 0.4 s later. The fades last 0.2 s and the zero-length
// move waits for d + 0.25, that is 0.25 s or 0.65 s, so the chest is already invisible when it
// jumps.
void MainScript::HideChest(bool isDelay) {
    const double d = isDelay ? 0.4 : 0.0;
    if (scene.chest) {
        if (auto* sprite = scene.chest->GetComponent<SpriteRenderer>()) Tween().Fade(*sprite, 0, 0.2).SetDelay(d);
    }
    if (scene.chestText) Tween().Fade(*scene.chestText, 0, 0.2).SetDelay(d);
    if (scene.chestText2) Tween().Fade(*scene.chestText2, 0, 0.2).SetDelay(d);
    if (scene.chest) {
        // A jump once the fade is over.
        Tween().Move(*scene.chest, {2.6f, 5.67f, 1.66f}, 0).SetDelay(d + 0.25);
        Tween().Rotate(*scene.chest, {0, 0, 0}, 0).SetDelay(d + 0.25);
    }
}

// The tweens under the reward id are killed first, so that none keeps running against the
// zero-length fades and scales below. The flag is raised last, with the icons hidden and the
// prompt in place.
void MainScript::RewardedAdGranted() {
    GetEngine().TweenCore().Kill(tween_id::kRewardAd);
    Log().Write("REWARD GRANTED!");
    Prefs().SetInt("rewads", AddSaturating(Prefs().GetInt("rewads"), 1));
    for (std::size_t i : {icon_slot::kReset, icon_slot::kContinueOffer}) {
        SceneObject* icon = scene.allIcons.at(i);
        if (auto* sprite = icon->GetComponent<SpriteRenderer>()) Tween().Fade(*sprite, 0, 0);
        Tween().Scale(*icon, 0, 0);
    }
    if (scene.gameOverText) {
        if (auto* label = scene.gameOverText->GetComponentInChildren<TextLabel>()) {
            label->SetText("<size=80%>Select two numbers \n to remove");
        }
    }
    rewardedAd = true;
}

}  // namespace mt
