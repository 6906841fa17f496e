#pragma once
// The game controller. It owns nearly all of the game's state; the behaviour lives in the
// folders of the subsystems (game/, input/, turn/, progress/, screens/, rewards/), each defining
// the methods that belong to it in its own files.
#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game_settings.h"
#include "game/board_model.h"
#include "scene/scene_content.h"

namespace mt {

class LevelReader;
class DailyChallenge;
class LeaderboardScreen;
class Attempts;
class blockScript;

enum class GameScreen { AtPlay = 0, AtHome = 1, AtLevels = 2, Transitioning = 3 };
const char* ToString(GameScreen screen);

// A board cell is a scene object carrying a blockScript.
using Cell = SceneObject;

// The controller's state, in the parts that belong together. Each part is a plain base of
// MainScript, so the members keep their own names (`movingFinished`, `allBlocks` ...) and
// every subsystem reads them as fields of the controller.

// Which screen shows, and the locks that keep taps and keys from running into each other.
struct FlowAndLocks {
    GameScreen gameScreen = GameScreen::AtPlay;
    bool initialise = false;     // from launch or a return home until the first end of turn
    bool isUpdate = false;       // the first launch of this version
    bool transitioning = false;  // a screen change or a board build runs
    bool onDailyChallenge = false;
    bool hasLost = false;
    bool areYouSure = false;     // the reset button waits for its second tap
    bool isReset = false;
    bool movingFinished = true;  // no turn resolves
    bool movingComplete = false;
    bool isHowToPlay = false;
    bool tapStarted = false;
    bool rateClicked = false;
    bool rewardedAd = false;     // a bought continue waits for its two tiles
    bool canPressHelp = false;
    bool canPressLeaderboard = false;
    bool canBuyCoins = false;
    bool canBuy = false;
    bool isAndroid = false;
    // A paid board reset waits while its stars' coins fly: saves store the level's start.
    bool isResetPending = false;
    // Counts the LoadData calls of this launch: nothing is saved before the second.
    int loadCountCheck = 0;
    // The long press on a drawn path.
    float tapTimer = 0;
    Vec2 lastPos;
};

// The board in play, the paths drawn on it and the turn that resolves them.
struct TurnPaths {
    bool isLegalMove = false;  // the move search found a path to draw
    bool spawnSpaceSearching = false;
    bool canUndo = false;
    bool resetComboPath = false;
    bool isSpawning4s = false;
    int pathNumber = 0;
    int pathToRemove = 0;
    int noOfBases = 0;
    int fillCount = 0;
    int basesCompleted = 0;
    int gridOffsetX = 0;
    int gridOffsetY = 0;
    int shakeTime = 0;
    int helpShakeTimer = 0;
    float blocksMoverSeriesTime = 0;
    std::vector<Cell*> allBlocks;  // the playable cells in reading order
    BoardModel boardModel;         // allBlocks read afresh by the turn engine (keeps only its buffers)
    std::vector<Cell*> dcBlocks;
    std::vector<Cell*> livePath;   // the path under the finger
    std::vector<std::vector<Cell*>> completedPaths;
    std::vector<std::vector<std::vector<Cell*>>> allComboPaths;
    std::vector<std::vector<Cell*>> comboBlocks;
    std::vector<Cell*> comboPath;
    std::vector<Cell*> startBlocks;
    std::vector<Cell*> tempMovers;
    std::vector<Cell*> changeTiles;
    std::vector<Cell*> shakeTiles;
    std::vector<Cell*> neighbours;
    std::vector<Vec2> allSpaces;
    std::vector<Vec2> allLocationsStatic;
    std::vector<Vec2> allLocations;
    std::vector<Vec2> queue;
    std::vector<int> neighbourNumbers;
    // The board before the turn that resolves or was last played (what undo puts back).
    std::vector<int> lastTurnPositions;
    blockScript* currentBlock = nullptr;
};

// The level, its points and the words that praise them.
struct ScoreAndStage {
    int levelNumber = 0;
    int tutorialLevelsCount = 0;
    int targetScore = 0;
    int scores = 0;
    int lastTurnScore = 0;
    // The stage in play when the resolving turn began (what a save during the turn stores).
    int lastTurnStage = 0;
    int comboMultiplier = 0;
    std::vector<std::string> congratTexts;
    std::vector<std::string> comboTexts;
};

// Day or night, sound on or off, and the colours and sounds that go with them.
struct ThemeAndSound {
    bool isSoundOn = false;
    bool isNightMode = false;
    Color nightGridCol;  // an empty cell at night
    Color newBGDayCol;
    Color newBGNightCol;
    std::vector<Color> blockColours;  // parsed from the scene's colour texts
    std::vector<int> sounds;          // the pool's id of every sound, by sound index
    bool isAudioListenerEnabled = true;  // a flag only: our sounds play flat, no listener to place
    int dspBufferSize = 0;               // the audio device's buffer in samples (set on the sound pool)
};

// Coins, their prices, and the leaderboards scores go to.
struct CoinsAndBoards {
    int dcRetryCost = 0;
    int rewadCoinsPrice = 0;
    int tempCoinCount = 0;
    std::vector<int> coinBuyAmounts;
    std::string leaderboardID;
    std::vector<std::string> dcLeaderboardID;
};

class MainScript : public ComponentOf<MainScript>,
                   public FlowAndLocks,
                   public TurnPaths,
                   public ScoreAndStage,
                   public ThemeAndSound,
                   public CoinsAndBoards {
public:
    // The tables filled at start-up.
    static const std::array<const char*, 22> kCongratTexts;
    static const std::array<const char*, 19> kComboTexts;
    static constexpr int kComboSlots = 14;
    // The fifteen sound files, by sound index.
    static const std::array<const char*, 15> kSoundFiles;

    explicit MainScript(const SceneContent& scene);
    // The game has one, on an object never instantiated: never copied.
    MainScript(const MainScript&) = delete;
    MainScript& operator=(const MainScript&) = delete;

    // Lifecycle.
    void Awake() override;   // the scene loads
    void Start() override;   // the start-up sequence, once
    void Update() override;  // the per-frame handler

    // The product's settings (leaderboard identifiers, privacy policy address).
    GameSettings settings;

    // --- Links to the sibling controllers
    LevelReader* levelManager = nullptr;
    DailyChallenge* dailyChallenge = nullptr;
    // The game's own leaderboard screen (rewards/): while it is up it takes the input.
    LeaderboardScreen* leaderboardScreen = nullptr;
    // The attempts at the two boards and their random sources (progress/attempts.h).
    Attempts* attempts = nullptr;

    // --- The scene: every object, colour and table the controller animates or reads, as the
    // scene placed it (held, never copied).
    const SceneContent& scene;

    // --- Board cells and colours (board cells)
    // The colour of an empty cell in the current theme.
    Color EmptyCellColour() const;
    // The fill of a numbered cell: blockColours[log2(number) - 1], the palette's last colour from
    // 4096 on (checked: throws out of range for a number below 2).
    Color FillColour(int number) const;
    // Twice the number, for a cell or a mover that doubles; 2^30 stays 2^30 (logged).
    int Doubled(int number);
    // The number's text colour.
    Color NumberTextColour(int number) const;
    void ResetBlockColour(Cell* cell);

    // --- Start-up and level building
    void ClearForNextLevel();
    // highScoreText by the level caption rule.
    void SetLevelCaption();

    // --- Saved progress, the turn's start, and services
    void LoadData();
    void SaveData();
    // A level board has just been built (at launch, with its saved cells put back): a launch
    // that put them back goes on with the level's attempt, any other build begins one.
    void NoteLevelBoardBuilt();
    void TurnAction(bool init);
    void ChangeGoal();
    void TutorialHelp();
    void SendScoreToLeaderboard();
    void SoundOnOff();
    void NightMode();
    Routine AuthenticateUser();
    void ButtonPressedSound(int index);
    // Input (input/).
    void AreYouSure();
    void BackButton();
    void HideOtherPopups();
    // The object under touch 0 (every layer but the one movers are on), or nullptr.
    SceneObject* PickTouch() const;
    // A began tap on `hit`: the chain of target codes.
    void Dispatch(SceneObject& hit);
    // Path drawing: a tap on a cell, the finger moving, the finger lifting, a long press.
    void CellTap(Cell* cell);
    void PathMoved();
    void PathEnded();
    void LongPressStep();
    // A cell's connector to the cell before it on a path ("pathing" child).
    SpriteRenderer* ConnectorOf(Cell* cell) const;
    void HideConnector(Cell* cell);
    void PaintCell(Cell* cell, Color colour);
    // The fill of the cell's own number (or the empty colour).
    void RepaintCell(Cell* cell);
    // The turn engine (turn/).
    void BeginPF();
    void TestNeighbours();
    void PathFinding();
    void FindNeighbours(Vec2 nodePos);
    void YouLost();
    void BlocksMove();
    void RemoveComboBlock(SceneObject* mover);
    void UpdateNewBlock(SceneObject* mover);
    void BlocksMoveAction();
    void FindSafeSpawns();
    void ResetPathing(Cell* cell);
    void UndoMoves(bool backToMenu);
    // Forgets the path being drawn and an armed long press (their cells are freed by the caller).
    void DropLivePath();
    // A bought continue whose tiles are not chosen yet ends with the board it was bought for
    // (nothing is paid before its tiles go); the chosen tile gets its colour back.
    void EndTileSelection();
    void RewardedAdRemoveTiles();
    void HelpShakeTiles();
    Routine ResetMap();
    // Screens (screens/).
    void PlayBegins();
    void PlayBeginsAction();
    void PlayFullyLoaded();
    void BackToMenu();
    void BackToMenuAction();
    void BackToMenuComplete();
    void HowToPlay();
    // The how-to-play panel's last fade has ended: unlocks the help (and, once closed, the
    // leaderboard) targets.
    void HowToPlayActive();
    // Level 3's finger: after each downward swipe, on to a column the player has not used yet.
    void MoveFingerLevel3();
    // The player's paths start resolving: the tutorial finger fades out and its loops stop.
    void EndTutorialHelp();
    // Coins and leaderboards (rewards/).
    void HideChest(bool isHidden);
    void ShowChest();
    void CoinsFly();
    void CoinsPlus();
    void StoreCoinsFly(int storeButton);
    void StoreCoinsPlus(int storeButton);
    // Writes a balance into every label that shows it: the chest, the store's and the open
    // popups' chests (a closed retry popup keeps the balance it had before its payment).
    void ShowBalance(int balance);
    void RewardedAdGranted();
    Routine ShowLeaderboard();
    // The next stage begins on the same board.
    void NextStage();
    void RatePopupAppear();
    // Puts a saved number back on a cell (the colour rule applied by hand); 0 empties it, and
    // a number no cell can hold leaves it empty, logged, with the key rewritten to 0.
    void RestoreCell(Cell* cell, int value, const std::string& key);
    // Every cell whose key (prefix + index) the store holds gets its saved number.
    void RestoreBoard(const std::vector<Cell*>& cells, const char* prefix);
    // Stored values the game never writes (edited by hand, or written by another program) are
    // replaced by their defaults before anything reads them: the key is rewritten, and logged.
    void CheckStoredValues();
    // The stored value of `key`, or, when it is present and not `isValid`, `fallback`
    // (rewritten, and logged).
    int CheckStoredValue(const std::string& key, int fallback, bool isValid);
    // The app goes to the background (true) or comes back (false), and quits.
    void OnApplicationPause(bool isPaused);
    void OnApplicationQuit();

    // Services.
    PrefStore& Prefs() const { return GetEngine().GetServices().prefs; }
    EngineLog& Log() const { return GetEngine().Log(); }
    SceneTweens& Tween() const { return GetEngine().Tween(); }

    // Whether the game runs as a development tool (no leaderboards, no game-services).
    bool IsEditor() const { return GetEngine().GetServices().app.IsEditor(); }
};

// A cell's blockScript (checked: throws when the object has none).
blockScript& BlockOf(Cell* cell);

}  // namespace mt
