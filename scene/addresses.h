#pragma once
// The addresses the game and its scene share, in one place: the target code of every touchable
// object, the slots of `allIcons`, the sound indices with their files, and the ids of the
// tweens that are played, paused or killed by id. The scene, the game, the sound synthesiser
// and its build read them from here (the build reads the sound files out of this text, one
// quoted name a line).
#include <array>
#include <cstddef>

namespace mt {

// Target codes: the local z of every touchable object. The tap dispatcher tells objects apart
// by these alone (whole numbers compared exactly, the others through z x 10, x 100, x 1000
// rounded). Board cells are 0.
namespace target_code {
inline constexpr float kCell = 0.0f;
inline constexpr float kNightMode = 2.0f;
inline constexpr float kLeaderboard = 2.3f;
inline constexpr float kSound = 3.0f;
inline constexpr float kHelp = 4.0f;
inline constexpr float kGo = 6.0f;
inline constexpr float kPrivacy = 7.0f;
inline constexpr float kPlay = 8.0f;
inline constexpr float kReset = 9.0f;
inline constexpr float kRetryDailyOffer = 9.6f;
inline constexpr float kContinueOffer = 9.9f;
inline constexpr float kBack = 10.0f;
inline constexpr float kUndo = 11.0f;
inline constexpr float kDailyChallenge = 0.27f;
inline constexpr float kBuyContinue = 0.41f;
inline constexpr float kClosePopup = 0.43f;
// Quick-buy buttons: z x 10 = 5..7 invokes purchaseButtons[z x 10 - 4].
inline constexpr float kQuickBuyFirst = 0.5f;
inline constexpr float kQuickBuyContinue = 0.6f;  // in the continue popup -> purchaseButtons[2]
inline constexpr float kQuickBuyRetry = 0.7f;     // in the retry popup -> purchaseButtons[3]
inline constexpr float kQuickBuyLast = kQuickBuyRetry;
inline constexpr float kRate = 0.71f;
inline constexpr float kSkipRating = 0.72f;
// Coin store buttons: z x 1000 = 770..775 invokes purchaseButtons[z x 1000 - 769].
inline constexpr float kStoreGift = 0.770f;       // purchaseButtons[1], developer gift
inline constexpr float kStorePackFirst = 0.771f;  // purchaseButtons[2..5], the four packs
inline constexpr float kStoreReserved = 0.775f;   // purchaseButtons[6], reserved (inactive)
inline constexpr float kStoreLast = kStoreReserved;
inline constexpr float kPayRetryDaily = 0.81f;
inline constexpr float kCloseRetryDaily = 0.82f;
inline constexpr float kRayBlocker = 0.99f;
// Opens the coin store. No row of the tap dispatcher matches it: the object carries a
// UIButton whose listener (set by the scene) opens the store; the game fires it.
inline constexpr float kOpenStore = 0.35f;
// The leaderboard screen takes its own taps while it is up (the dispatcher sees none then), so
// no dispatch row matches these: its close button, its panel (which keeps the screen up) and
// the dimmed backdrop around the panel (which closes it).
inline constexpr float kLeaderboardClose = 0.44f;
inline constexpr float kLeaderboardPanel = 0.97f;
inline constexpr float kLeaderboardBackdrop = 0.98f;
}  // namespace target_code

// The slots of `allIcons` (what each shows where: scene/README.md).
namespace icon_slot {
inline constexpr std::size_t kStore = 0;
inline constexpr std::size_t kSoundOn = 1;
inline constexpr std::size_t kSoundOff = 2;
inline constexpr std::size_t kNightMode = 3;
inline constexpr std::size_t kHelp = 4;
inline constexpr std::size_t kGoal = 5;
inline constexpr std::size_t kReset = 6;
inline constexpr std::size_t kBack = 7;
inline constexpr std::size_t kUndo = 8;
inline constexpr std::size_t kGo = 9;
inline constexpr std::size_t kDivider = 10;
inline constexpr std::size_t kReserved11 = 11;
inline constexpr std::size_t kReserved12 = 12;
inline constexpr std::size_t kContinueOffer = 13;
inline constexpr std::size_t kLeaderboard = 14;
inline constexpr std::size_t kCount = 15;
// The home screen's settings row (sound on, sound off, night mode, help) and the play
// screen's row (goal flag, reset, back, undo, go) are runs of slots.
inline constexpr std::size_t kFirstHome = kSoundOn;
inline constexpr std::size_t kLastHome = kHelp;
inline constexpr std::size_t kFirstPlay = kGoal;
inline constexpr std::size_t kLastPlay = kGo;
}  // namespace icon_slot

// Sound indices: the argument of ButtonPressedSound, and the index into `sounds`.
namespace sound {
inline constexpr int kButton = 0;         // a button or popup tapped; sound switched on
inline constexpr int kBack = 1;           // the back button; the daily retry popup closed
inline constexpr int kPathStart = 2;      // a path started on a numbered cell
inline constexpr int kPathCancelled = 3;  // not played by any event
inline constexpr int kReset = 4;          // the board reset; the daily retry popup opened
inline constexpr int kComboScored = 5;    // a combo block scored (with kBlockScored)
inline constexpr int kLevelFail = 6;      // no move is left
inline constexpr int kLevelWin = 7;       // a stage target reached; coins spent
inline constexpr int kGameStart = 8;      // play or the daily challenge started from home
inline constexpr int kMenuSwipe = 9;      // not played by any event
inline constexpr int kPathStep = 10;      // each accepted step of the path being drawn
inline constexpr int kBlockScored = 11;   // a block's points scored
inline constexpr int kHint = 12;          // the idle hint's shake
inline constexpr int kCoinEarn = 13;      // coins added
inline constexpr int kChestRattle = 14;   // too few coins: the chest shakes
inline constexpr int kCount = 15;

// The file of each sound, by index: loaded by the game in this order, written by the
// synthesiser under these names. Keep one quoted name a line: the build reads them from here.
inline constexpr std::array<const char*, kCount> kFiles = {
    "button_gen.wav",
    "button_back.wav",
    "shape_draw_start.wav",
    "PathCancelled.wav",
    "reset_puzzle.wav",
    "medal_gold.wav",
    "level_fail.wav",
    "level_win.wav",
    "game_start_main_menu_button.wav",
    "menu_swipe.wav",
    "shape_draw_square_highlight.wav",
    "shape_draw_complete.wav",
    "hint_use.wav",
    "coin_earn.wav",
    "chest_rattle.wav",
};
}  // namespace sound

// Ids of the tweens that are played, paused, sent on or killed by id.
namespace tween_id {
// Placed in the scene.
inline constexpr const char* kProgressBar = "pbar";    // the progress bar's pulse, paused
inline constexpr const char* kTip = "tip";             // the level-4 tip's arrow, paused
inline constexpr const char* kPlayRing = "playTween";  // the play button's ring
inline constexpr const char* kSwipeHint = "swiping";   // the swipe hint under it
inline constexpr const char* kMiniPlay = "miniPlay";   // the daily board's play mark
// Made by the game.
inline constexpr const char* kRewardAd = "rewardAd";  // the pulsing continue offer
inline constexpr const char* kLeaderboardScreen = "leaderboardScreen";  // its fades
inline constexpr int kFingerLevel0 = 5;      // the tutorial finger's swipe on level 0
inline constexpr int kFingerLevel2And3 = 6;  // its taps on levels 2 and 3
}  // namespace tween_id

}  // namespace mt
