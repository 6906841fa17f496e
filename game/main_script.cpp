// The controller's state, its start-up sequence, and the colour rule of the board cells.
#include "game/main_script.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "game/block_script.h"
#include "game/level_reader.h"
#include "scene/addresses.h"

namespace mt {

const std::array<const char*, 22> MainScript::kCongratTexts = {
    "Good job!",          "Nice one!",          "Quite splendid!",   "Rather fantastic!",
    "Simply wonderful!",  "Super score!",       "Incredible work!",  "Terrific feat!",
    "Jolly good!",        "Really excellent!",  "Lovely jubbly!",    "First-class effort!",
    "Great showing!",     "Delightful dabble!", "Just marvellous!",  "Sensational score!",
    "You're on fire!",    "Truly sublime!",     "You rock!",         "Hair raising!",
    "Be proud!",          "Exquisitely done!"};

const std::array<const char*, 19> MainScript::kComboTexts = {
    "Good", "Great", "Super", "Wow",  "Jeez", "Kapow", "Nuts",  "Ace",   "Godly", "Holy",
    "Moly", "Cow",   "Zeus",  "GOD",  "GOD*2", "GOD*3", "GOD*4", "GOD*5", "GOD*6"};

const std::array<const char*, 15> MainScript::kSoundFiles = sound::kFiles;

const char* ToString(GameScreen screen) {
    switch (screen) {
        case GameScreen::AtPlay: return "AtPlay";
        case GameScreen::AtHome: return "AtHome";
        case GameScreen::AtLevels: return "AtLevels";
        case GameScreen::Transitioning: return "Transitioning";
    }
    return "?";
}

blockScript& BlockOf(Cell* cell) {
    blockScript* block = cell ? cell->GetComponent<blockScript>() : nullptr;
    if (!block) throw std::logic_error("not a board cell");
    return *block;
}

MainScript::MainScript(const SceneContent& sceneContent) : scene(sceneContent) {}

void MainScript::Awake() { gameScreen = GameScreen::Transitioning; }

Color MainScript::EmptyCellColour() const { return isNightMode ? nightGridCol : kWhite; }

Color MainScript::FillColour(int number) const {
    // log2 in floating point, truncated: exact for powers of two.
    const int k = number > 0 ? static_cast<int>(std::log2(static_cast<double>(number))) : 0;
    if (k < 1 || blockColours.empty()) throw std::out_of_range("no block colour for " + std::to_string(number));
    // Past 2048 the palette's last colour goes on.
    const std::size_t entry = std::min(static_cast<std::size_t>(k - 1), blockColours.size() - 1);
    return blockColours[entry];
}

int MainScript::Doubled(int number) {
    if (number >= kMaxCellNumber) {
        Log().Write("A cell of " + std::to_string(number) + " cannot double: it stays " + std::to_string(kMaxCellNumber));
        return kMaxCellNumber;
    }
    return number * 2;
}

Color MainScript::NumberTextColour(int number) const {
    return number < 5 ? scene.dayNumberCol : scene.numberTextLight;
}

void MainScript::ResetBlockColour(Cell* cell) {
    if (!cell) throw std::logic_error("no cell to reset");
    if (auto* sprite = cell->GetComponent<SpriteRenderer>()) sprite->color = EmptyCellColour();
}

void MainScript::SetLevelCaption() {
    if (!scene.highScoreText) return;
    const char* prefix = levelNumber > tutorialLevelsCount ? "<size=75%>Level <size=100%>\n"
                                                           : "<size=75%>Tutorial <size=100%>\n";
    scene.highScoreText->SetText(prefix + std::to_string(levelNumber));
}

void MainScript::Start() {
    PrefStore& prefs = Prefs();
    AppHost& app = GetEngine().GetServices().app;
    // The launch builds a board without reporting it; prices and the first target.
    initialise = true;
    tutorialLevelsCount = 5;
    rewadCoinsPrice = 3;
    shakeTime = 270;
    targetScore = 2048;
    comboMultiplier = 1;
    dcRetryCost = 8;
    if (scene.rewadCoinsText) scene.rewadCoinsText->SetText(std::to_string(rewadCoinsPrice));
    // One path slot of combo segments and combo blocks per possible path.
    for (int i = 0; i < kComboSlots; ++i) {
        allComboPaths.emplace_back();
        comboBlocks.emplace_back();
    }
    app.SetTargetFrameRate(60);
    coinBuyAmounts = {20, 50, 200, 500};
    changeTiles.clear();
    nightGridCol = Color::FromBytes(255, 255, 255, 200);
    levelNumber = 0;
    // Sound on, day theme, every button unlocked, one finger at a time.
    isSoundOn = canBuy = canPressHelp = canBuyCoins = canPressLeaderboard = movingFinished = true;
    transitioning = isNightMode = isHowToPlay = isLegalMove = isReset = hasLost = areYouSure = false;
    GetEngine().GetInput().multiTouchEnabled = false;
    isAndroid = app.IsAndroid();
    // The help's second page ends with the version and the privacy policy link.
    if (scene.howTo2) {
        if (auto* label = scene.howTo2->GetComponentInChildren<TextLabel>()) {
            label->SetText(label->Text() + "\n<i>v" + app.Version() + "</i>\n\n(Privacy Policy)");
        }
    }
    // The cells' palette, from the scene's colour texts (one that does not parse is white).
    for (int i = 0; i <= 10; ++i) {
        blockColours.push_back(ParseHtmlColor(scene.colourStrings.at(static_cast<std::size_t>(i))).value_or(kWhite));
    }
    // Every sound loaded once, by sound index.
    sounds.assign(sound::kCount, 0);
    SoundPool& pool = GetEngine().GetServices().sound;
    for (std::size_t i = 0; i < kSoundFiles.size(); ++i) sounds[i] = pool.Load(kSoundFiles[i]);
    // The words that praise a stage and a combo.
    congratTexts.assign(kCongratTexts.begin(), kCongratTexts.end());
    comboTexts.assign(kComboTexts.begin(), kComboTexts.end());
    // Values the game never writes are put right before anything reads them.
    CheckStoredValues();
    // The stored sound switch; ten home-screen bases; the level caption.
    if (prefs.HasKey("soundOff") && prefs.GetInt("soundOff") == 1) SoundOnOff();
    noOfBases = 10;
    SetLevelCaption();
    // Each daily level's best starts at 0; the stored level is built.
    for (int i = 0; i <= 9; ++i) {
        const std::string key = "dcHigh_" + std::to_string(i);
        if (!prefs.HasKey(key)) prefs.SetInt(key, 0);
    }
    if (prefs.HasKey("lvl")) levelNumber = prefs.GetInt("lvl");
    if (levelManager) GetEngine().StartRoutine(levelManager->NextLevel(levelNumber), levelManager);
    // The other stored counters get their defaults; the chest shows the balance.
    if (!prefs.HasKey("dcLevelNum")) prefs.SetInt("dcLevelNum", -5);
    if (!prefs.HasKey("LastLogin")) prefs.SetInt("LastLogin", -10);
    if (!prefs.HasKey("scoreMem")) prefs.SetInt("scoreMem", 0);
    if (prefs.HasKey("coins")) {
        if (scene.chestText) scene.chestText->SetText(std::to_string(prefs.GetInt("coins")));
    } else {
        prefs.SetInt("coins", 0);
    }
    for (const char* key : {"restarts", "rewads", "retryDC", "dcScore", "rated"}) {
        if (!prefs.HasKey(key)) prefs.SetInt(key, 0);
    }
    // The stored theme; the theme icon's picture.
    if (prefs.HasKey("dmIsOn") && prefs.GetInt("dmIsOn") == 1) NightMode();
    if (SceneObject* icon = scene.allIcons.at(icon_slot::kNightMode)) {
        if (auto* sprite = icon->GetComponent<SpriteRenderer>()) sprite->sprite = scene.darkModeImage;
    }
    // On a device: the leaderboards, the store without the developer gift, the audio output.
    if (!IsEditor()) {
        leaderboardID = settings.levelLeaderboardId;
        for (const std::string& id : settings.dailyLeaderboardIds) dcLeaderboardID.push_back(id);
        if (UIButton* button = scene.purchaseButtons.at(1)) button->Object().SetActive(false);
        isAudioListenerEnabled = false;  // stays a flag: our sounds play flat, with no listener to place
        dspBufferSize = 1024;
        GetEngine().GetServices().sound.SetBufferSize(dspBufferSize);
        GetEngine().GetServices().leaderboard.Activate();
    }
    // Sign-in shortly after launch.
    GetEngine().StartRoutine(AuthenticateUser(), this);
    Log().Write("LoadingData");
    // The first launch of this version.
    if (!prefs.HasKey("update") || prefs.GetInt("update") != 8) {
        prefs.SetInt("update", 8);
        isUpdate = true;
    }
}

void MainScript::ClearForNextLevel() {
    SendScoreToLeaderboard();
    GetEngine().TweenCore().Pause(tween_id::kProgressBar);
    if (scene.stageStars) {
        if (auto* group = scene.stageStars->GetComponent<CanvasGroup>()) Tween().Fade(*group, 0, 0.2);
    }
    if (scene.progressBarParent) Tween().Scale(scene.progressBarParent->Object(), 1, 0.15);
    if (levelNumber == 3 && scene.gameOverText) {
        if (auto* label = scene.gameOverText->GetComponentInChildren<TextLabel>()) Tween().Fade(*label, 0, 0.2);
        Tween().Scale(*scene.gameOverText, 0, 0.3);
    }
    SetLevelCaption();
    // The cells go back to the pool: a path being drawn on them (a level changing under the
    // finger) is forgotten with them.
    DropLivePath();
    EndTileSelection();
    // The last turn's snapshot belongs to the board that goes: nothing on the next to undo.
    canUndo = false;
    lastTurnPositions.clear();
    completedPaths.clear();
    for (auto& slot : allComboPaths) slot.clear();
    for (auto& slot : comboBlocks) slot.clear();
    comboMultiplier = 1;
    noOfBases = 3;
    fillCount = 0;
    startBlocks.clear();
    movingFinished = true;
    scores = 0;
    if (scene.progressBar) Tween().Fill(*scene.progressBar, 0, 0.5);
    if (scene.scoreText) {
        if (initialise) {
            scene.scoreText->SetText("0");
        } else {
            Tween().Text(*scene.scoreText, "0", 0).SetDelay(0.6);
        }
    }
    hasLost = false;
    isReset = true;
    allBlocks.clear();
}

}  // namespace mt
