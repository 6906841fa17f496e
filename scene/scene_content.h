#pragma once
// Everything the scene holds for the game: the objects the controllers animate, the board
// pools, the object templates, the colour tables and the layout numbers. BuildScene fills it;
// the game's controller holds it by reference (`MainScript::scene`) and reads every object
// through it; the level reader, the daily challenge and the leaderboard screen are handed the
// few objects of their own. The names below are the ones the controllers use.
#include <array>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/math.h"
#include "engine/scene_object.h"
#include "scene/addresses.h"

namespace mt {

// The target codes, icon slots, sounds and tween ids are in scene/addresses.h.

// Draw order, bottom first. Sorting groups take the whole subtree to their order.
namespace sort_order {
inline constexpr int kBackground = -100;
inline constexpr int kBackgroundGradient = -99;
inline constexpr int kDailyBoardAtPlay = -1;  // the daily board's group while it is played
inline constexpr int kConnectorHidden = -6;   // behind its cell (set again by the game)
inline constexpr int kCellUnderlay = -5;      // covers the hidden connector under a see-through night cell
inline constexpr int kCellShadow = -3;
inline constexpr int kCellFill = 0;
inline constexpr int kConnectorShown = 0;     // set by the game while a path is drawn
inline constexpr int kDailyBoardAtHome = 1;   // the miniature board's group on the home screen
inline constexpr int kCellPlate = 1;         // behind a trail cell's number, in its block colour
inline constexpr int kCellLabel = 3;
inline constexpr int kMover = 4;              // a travelling block and its number, over every cell
inline constexpr int kDailyFrame = 5;
inline constexpr int kUi = 10;                // icons, texts, bars, stars, chest
inline constexpr int kUiText = 12;
inline constexpr int kFloatingText = 25;
inline constexpr int kTip = 40;
inline constexpr int kHowToPlay = 60;
inline constexpr int kRatePopup = 100;
inline constexpr int kRetryPopup = 110;
inline constexpr int kContinuePopup = 120;
inline constexpr int kBuyCoinsPopup = 130;
inline constexpr int kFlyingCoin = 150;       // store coins fly over the store popup
inline constexpr int kFinger = 200;
inline constexpr int kLeaderboardScreen = 250;  // over everything, the tutorial finger too
}  // namespace sort_order

// The camera and the board's frame of reference.
namespace scene_layout {
inline constexpr float kOrthographicSize = 10.0f;  // 20 units tall, 11.25 wide at 9:16
inline constexpr Vec2 kCameraPosition{0.0f, 0.0f};
inline constexpr float kCellSize = 1.0f;
inline constexpr float kCellScale = 0.93f;
inline constexpr int kPoolSize = 100;
inline constexpr int kMaxColumns = 10;
inline constexpr int kMaxRows = 10;
inline constexpr float kMiniCellSize = 0.25f;  // the daily board's grid on the home screen
inline constexpr float kMiniCellScale = 0.2f;
// The daily board's frame rests at this local position (the design's startPos) under its
// anchor; the anchor puts it in the lower left of the home screen.
inline constexpr Vec3 kDailyStartPos{-2.3f, -10.34f, 0.27f};
inline constexpr Vec3 kDailyAnchor{0.0f, 3.44f, 0.0f};
// Until the player reaches the daily challenge's level it waits out of sight.
inline constexpr Vec3 kDailyHidden{0.0f, -40.0f, 0.27f};
// Cells are found by the movers' ray casts with layer mask 1, which is the bit of layer 0.
// Every other touchable sits on its own layer, so those ray casts only ever meet cells (touch
// picking still sees every layer but layer 2).
inline constexpr int kCellLayer = 0;
// The least a touchable object takes touches over, at the size it is shown: 44 CSS pixels on a
// phone 390 pixels wide, which shows 11.25 units across (34.7 pixels a unit), and a little more.
inline constexpr float kMinTouch = 1.3f;
inline constexpr int kUiLayer = 5;
}  // namespace scene_layout

// The leaderboard screen's colours in one theme (the game picks the day or the night one when
// the screen opens).
struct LeaderboardTheme {
    Color backdrop;
    Color panel;
    Color text;
    Color quietText;  // the days and the empty-board line
    Color stripe;     // behind every other row
    Color rule;       // under the heading
    Color icon;
    std::array<Color, 3> medals;  // the ranks of the first three places
    Color rank;                   // every other rank
};

struct SceneContent {
    // ---- Controller objects ----
    SceneObject* mainObject = nullptr;            // tag "main": carries MainScript
    SceneObject* levelReaderObject = nullptr;     // carries LevelReader
    SceneObject* dailyChallengeObject = nullptr;  // carries DailyChallenge: the miniature
                                                  // board's frame, code 0.27, with a collider
    SceneObject* audioListener = nullptr;         // disabled by the game on device builds

    // ---- What the controller (MainScript) reads through `scene` ----
    std::vector<SceneObject*> allIcons;  // 15 icons (slot table in scene/README.md)
    std::string darkModeImage;           // sprite shown on allIcons[3]
    SceneObject* stageStars = nullptr;   // 7 star children (UIImage each), CanvasGroup on it
    UIImage* progressBar = nullptr;      // fill amount = stage progress
    CanvasGroup* progressBarParent = nullptr;
    // UI text labels.
    TextLabel* scoreText = nullptr;
    TextLabel* highScoreText = nullptr;
    TextLabel* progressTxt = nullptr;
    TextLabel* areYouSureText = nullptr;
    TextLabel* rateText = nullptr;
    TextLabel* rateText2 = nullptr;
    TextLabel* dcRetryChestText = nullptr;
    TextLabel* continueChestText = nullptr;
    TextLabel* storeChestText = nullptr;
    // In-world text labels.
    TextLabel* chestText = nullptr;
    TextLabel* chestText2 = nullptr;
    TextLabel* rewadCoinsText = nullptr;
    SceneObject* newBG = nullptr;  // sprite; child "gradient" (hidden by day)
    SceneObject* level = nullptr;  // the level board: GridLayout, parent of its cells
    SceneObject* gameOverText = nullptr;    // rich TextLabel on it
    SceneObject* targetNumberGO = nullptr;  // TextLabel on it
    SceneObject* playButton = nullptr;
    SceneObject* dailyLBIcon = nullptr;
    SceneObject* finger = nullptr;  // board-local: a root object, the board sits at the origin
    SceneObject* floatingScore = nullptr;       // template (TextLabel)
    SceneObject* floatingComboScore = nullptr;  // template (TextLabel)
    // Popups: closed = local scale 0, open = 1.
    SceneObject* ratePopup = nullptr;
    SceneObject* retryDCPopup = nullptr;
    SceneObject* popupContinue = nullptr;
    SceneObject* popupBuyCoins = nullptr;
    SceneObject* retryDailyButton = nullptr;
    // Coins and store.
    SceneObject* coin = nullptr;  // template (sprite)
    SceneObject* chest = nullptr;
    SceneObject* coinsParent = nullptr;
    SceneObject* dailyChest = nullptr;
    SceneObject* continueChest = nullptr;
    std::vector<SceneObject*> storeCoinPositions;  // 4, one per coin pack
    std::vector<UIButton*> purchaseButtons;        // 7 (entry 0 and 6 reserved)
    SceneObject* soundOn = nullptr;   // allIcons[1]
    SceneObject* soundOff = nullptr;  // allIcons[2], inactive at launch
    SceneObject* howToPlayPanel = nullptr;  // UIImage; inactive while closed
    SceneObject* howTo1 = nullptr;          // TextLabel
    SceneObject* howTo2 = nullptr;          // TextLabel; the game appends version and privacy
    std::vector<SceneObject*> howToSquares;
    // Colours and colour tables.
    Color dayNumberCol;
    Color numberTextLight;
    Color pathingCol;
    Color completedPathCol;
    Color scoreTextDayCol;
    Color scoreTextNightCol;
    std::vector<Color> dayBGCols;
    std::vector<Color> nightBGCols;
    std::vector<std::string> colourStrings;  // 11 HTML colours, entry i for 2^(i+1)

    // ---- LevelReader ----
    SceneObject* pool = nullptr;  // inactive; the level board's 100 spare cells
    SceneObject* tip_1 = nullptr;  // the tip of level 4, scale 0 until shown
    // (`level` above is LevelReader's `level` too.)

    // ---- DailyChallenge ----
    SceneObject* dcLevel = nullptr;  // DailyChallenge's `level`: GridLayout + SortingGroup
    SceneObject* dcPool = nullptr;   // inactive; the daily board's 100 spare cells
    SceneObject* miniPlayTriangle = nullptr;
    CanvasGroup* dcFrame = nullptr;  // the frame's group (faded while the board is played)

    // ---- Templates and extras ----
    SceneObject* cellTemplate = nullptr;  // the pools are copies of it
    std::vector<SceneObject*> rayBlockers;  // code 0.99: one behind each popup, the help panel
    std::vector<SceneObject*> openStoreButtons;  // code 0.35, UIButton opening the store
    SceneObject* privacyLink = nullptr;  // code 7, over the last line of howTo2
    SceneObject* swipeHint = nullptr;    // animated by "swiping"
    SceneObject* playRing = nullptr;     // animated by "playTween"

    // ---- The leaderboard screen (LeaderboardScreen) ----
    // Inactive while closed; SortingGroup and CanvasGroup on it. The backdrop dims the whole
    // view; the panel's child "top" sits on the panel's top edge and holds everything on it
    // (the title, the heading, the rows, the empty-board line, the close button), so the panel
    // can be cut to the rows shown.
    SceneObject* leaderboardScreen = nullptr;
    SceneObject* leaderboardBackdrop = nullptr;  // code 0.98, sprite
    SceneObject* leaderboardPanel = nullptr;     // code 0.97, sprite "panel", sized for every row
    SceneObject* leaderboardIcon = nullptr;      // the podium over the title
    TextLabel* leaderboardTitle = nullptr;
    // Over the scores: "Level" or "Score"; its parent "heading" holds the other column names.
    TextLabel* leaderboardScoreHeading = nullptr;
    TextLabel* leaderboardEmptyText = nullptr;  // "No scores yet", inactive
    // One row per kept score, best first, a row step apart: children "stripe" (sprite), "rank",
    // "score" and "date" (TextLabel each).
    std::vector<SceneObject*> leaderboardRows;
    SceneObject* leaderboardCloseButton = nullptr;  // code 0.44, sprite "icon_close"
    LeaderboardTheme leaderboardDayTheme;
    LeaderboardTheme leaderboardNightTheme;
};

}  // namespace mt
