// The night theme and the sound switch; both are kept in the store and come back at launch.
#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "scene/addresses.h"

namespace mt {

namespace {
void TintSprite(SceneObject* object, Color colour) {
    if (auto* sprite = object ? object->GetComponent<SpriteRenderer>() : nullptr) sprite->color = colour;
}
// The theme changes a label's hue; whether it is shown (its alpha) stays as it was.
void TintLabel(TextLabel* label, Color colour) {
    if (!label) return;
    colour.a = label->color.a;
    label->color = colour;
}
TextLabel* LabelOf(SceneObject* object) { return object ? object->GetComponent<TextLabel>() : nullptr; }

// Our own night colours, beside the theme table's: the progress track turns white (the accent
// fill reads on it, the track on the dark background), and each cell gets a plate in the night
// background's shade under its see-through fill.
constexpr Color kTrackNight = kWhite;
constexpr Color kCellUnderlayNight = Color::FromBytes(0x1F, 0x1B, 0x24);
// The opaque disc under the translucent play button (the board lies beneath it).
constexpr Color kPlayBackingDay = Color::FromBytes(0xFF, 0xFB, 0xF5);
constexpr Color kPlayBackingNight = Color::FromBytes(0x2C, 0x27, 0x33);

// The texts the theme table leaves out: the level caption, the stage target, the game-over and
// "Are you sure?" lines, the chest's "coins" and the daily board's caption take the score's
// colours.
void ThemeTheRest(MainScript& m, bool isNight) {
    const SceneContent& scene = m.scene;
    const Color text = isNight ? scene.scoreTextNightCol : scene.scoreTextDayCol;
    TintLabel(scene.highScoreText, text);
    TintLabel(scene.progressTxt, text);
    TintLabel(LabelOf(scene.targetNumberGO), text);
    TintLabel(LabelOf(scene.gameOverText), text);
    TintLabel(scene.areYouSureText, text);
    TintLabel(scene.chestText2, text);
    if (scene.dailyChallengeObject) TintLabel(LabelOf(scene.dailyChallengeObject->FindChild("frame/caption")), text);
    if (scene.progressBarParent) {
        if (SceneObject* track = scene.progressBarParent->Object().FindChild("track")) {
            if (auto* image = track->GetComponent<UIImage>()) {
                image->color = isNight ? kTrackNight : Color::FromBytes(0x4A, 0x3B, 0x30);
            }
        }
    }
    if (SceneObject* backing = scene.playButton ? scene.playButton->FindChild("backing") : nullptr) {
        if (auto* disc = backing->GetComponent<SpriteRenderer>()) disc->color = isNight ? kPlayBackingNight : kPlayBackingDay;
    }
    for (SceneObject* o : m.GetEngine().Objects()) {
        if (o->name != "underlay") continue;
        if (auto* plate = o->GetComponent<SpriteRenderer>()) plate->color = isNight ? kCellUnderlayNight : kClear;
    }
}
}  // namespace

void LevelReader::ChangePoolNightMode(bool isDM) {
    if (!pool) return;
    const Color colour = isDM && main ? main->nightGridCol : kWhite;
    for (SceneObject* cell : pool->Children()) {
        if (auto* sprite = cell->GetComponent<SpriteRenderer>()) {
            sprite->enabled = true;
            sprite->color = colour;
        }
    }
}

void MainScript::NightMode() {
    isNightMode = !isNightMode;
    const int shade = isNightMode ? 255 : 0;
    const Color iconColour = Color::FromBytes(shade, shade, shade, 194);
    for (std::size_t i = 0; i < icon_slot::kCount; ++i) TintSprite(scene.allIcons.at(i), iconColour);
    for (Cell* cell : allBlocks) {
        if (BlockOf(cell).number == 0) ResetBlockColour(cell);
    }
    TintSprite(scene.dailyLBIcon, iconColour);
    TintSprite(scene.retryDailyButton, Color::FromBytes(shade, shade, shade, 200));
    if (levelManager) levelManager->ChangePoolNightMode(isNightMode);
    TintSprite(scene.newBG, isNightMode ? newBGNightCol : newBGDayCol);
    if (SceneObject* gradient = scene.newBG ? scene.newBG->FindChild("gradient") : nullptr) gradient->SetActive(isNightMode);
    if (scene.scoreText) {
        // The theme changes the score's hue; whether it is shown (its alpha) stays as it was,
        // so the hidden score of the home screen does not appear over the caption.
        const float alpha = scene.scoreText->color.a;
        scene.scoreText->color = isNightMode ? scene.scoreTextNightCol : scene.scoreTextDayCol;
        scene.scoreText->color.a = alpha;
    }
    ThemeTheRest(*this, isNightMode);
    Prefs().SetInt("dmIsOn", isNightMode ? 1 : 0);
}

void MainScript::SoundOnOff() {
    const bool wasOn = isSoundOn;
    isSoundOn = !isSoundOn;
    if (wasOn) {
        if (scene.soundOn) scene.soundOn->SetActive(false);
        if (scene.soundOff) scene.soundOff->SetActive(true);
        Prefs().SetInt("soundOff", 1);
    } else {
        if (scene.soundOff) scene.soundOff->SetActive(false);
        if (scene.soundOn) scene.soundOn->SetActive(true);
        ButtonPressedSound(sound::kButton);
        Prefs().SetInt("soundOff", 0);
    }
}

void MainScript::ButtonPressedSound(int s) {
    if (!isSoundOn) return;
    // Indices 0 to 14 only: anything else is refused (and logged by the caller's frame).
    const int id = sounds.at(static_cast<std::size_t>(s));
    GetEngine().GetServices().sound.Play(id, 1, 1, 1, 0, 1.0f);
}

}  // namespace mt
