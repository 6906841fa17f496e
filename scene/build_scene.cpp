#include "scene/build_scene.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "engine/rich_text.h"
#include "platform/score_book.h"
#include "scene/board_view.h"
#include "scene/plates.h"

namespace mt {

namespace {

namespace code = target_code;
namespace slot = icon_slot;
namespace order = sort_order;
namespace layout = scene_layout;

// ---- Colours ----
// Blocks 2 ... 2048: light butter and amber carry dark numbers, everything from 8 on is dark
// enough for white numbers (at least 3:1).
constexpr std::array<const char*, 11> kBlockColours = {
    "#FFE08A",  // 2    butter
    "#FFB65C",  // 4    amber
    "#E8652A",  // 8    orange
    "#CC3A2B",  // 16   tomato
    "#A61E4D",  // 32   crimson
    "#C2407A",  // 64   rose
    "#7B2D8E",  // 128  plum
    "#8A4B1F",  // 256  chestnut
    "#4B3A8F",  // 512  indigo
    "#1F7A6D",  // 1024 deep teal
    "#B5800F",  // 2048 old gold
};
constexpr std::array<const char*, 5> kDayBackgrounds = {"#FBF4E9", "#F1F4EC", "#F7EEF1",
                                                        "#EDF2F5", "#F8F0DF"};
constexpr std::array<const char*, 5> kNightBackgrounds = {"#1F1B26", "#19211F", "#261C21",
                                                          "#1A1E29", "#231F18"};
constexpr Color kDayNumber = Color::FromBytes(0x4A, 0x34, 0x26);
constexpr Color kLightNumber = Color::FromBytes(0xFF, 0xFF, 0xFF);
constexpr Color kPathing = Color::FromBytes(0x2E, 0x8F, 0xA0);       // the trail being drawn
constexpr Color kCompletedPath = Color::FromBytes(0x3E, 0x9A, 0x5A);  // a lifted, kept trail
constexpr Color kScoreDay = Color::FromBytes(0x4A, 0x3B, 0x30);
constexpr Color kScoreNight = Color::FromBytes(0xF5, 0xED, 0xE3);
// Icons by day (the night theme turns them white, same alpha).
constexpr Color kIconDay = Color::FromBytes(0, 0, 0, 194);
constexpr Color kRetryDay = Color::FromBytes(0, 0, 0, 200);
constexpr Color kAccent = Color::FromBytes(0xE8, 0x74, 0x3B);
constexpr Color kPanel = Color::FromBytes(0xFF, 0xFB, 0xF5);
// The leaderboard panel at night: a shade above the night backgrounds.
constexpr Color kNightPanel = Color::FromBytes(0x2C, 0x27, 0x33);
constexpr Color kPanelText = Color::FromBytes(0x4A, 0x3B, 0x30);
constexpr Color kButton = Color::FromBytes(0xE8, 0x74, 0x3B);
constexpr Color kButtonQuiet = Color::FromBytes(0xD9, 0xCF, 0xC4);
constexpr Color kDim = Color(0, 0, 0, 0.45f);
constexpr Color kShadow = Color(0, 0, 0, 0.16f);
constexpr Color kStarWhite = kWhite;
constexpr Color kStarOutline = Color::FromBytes(0x4A, 0x3B, 0x30);
// The progress bar's empty track: dark enough for the accent fill to read on it by day (the
// night theme turns it white).
constexpr Color kTrackDay = Color::FromBytes(0x4A, 0x3B, 0x30);

Color FromHtml(const char* text) { return ParseHtmlColor(text).value_or(kWhite); }

constexpr Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

constexpr Color kQuietText = WithAlpha(kPanelText, 0.62f);  // the leaderboard's days and ranks

// The leaderboard screen's panel: room for the title and a row for every score a board keeps.
constexpr int kLeaderboardRows = static_cast<int>(ScoreBook::kKeptPerBoard);
constexpr float kLeaderboardRowStep = 0.78f;
constexpr float kLeaderboardRowWidth = 8.2f;
// Below the panel's top edge: the heading, then the first row's middle; under the last row a
// margin as wide as the panel's sides.
constexpr float kLeaderboardHeadingY = -2.95f;
constexpr float kLeaderboardFirstRowY = -3.85f;
constexpr float kLeaderboardBottomMargin = 0.5f;
constexpr Vec2 kLeaderboardPanelSize{9.4f, -kLeaderboardFirstRowY +
                                                (kLeaderboardRows - 0.5f) * kLeaderboardRowStep +
                                                kLeaderboardBottomMargin};
constexpr float kLeaderboardPanelY = 0.2f;

// Icon sizes are chosen so every icon shows about 1.1 units wide at the scale the screen flow
// gives it (0.75 home icons, 0.6 back, 0.45 reset and continue offer, ...).
float IconSizeFor(float shownScale) { return 1.1f / shownScale; }

// ---- The scene as records ----
// Most of the scene is objects with a look, a place and maybe a tap target: each one is a record
// of a table, and Builder::Place walks a table (in order: the scene's objects keep the order they
// are made in). Loops, the pools, the cell material and the themes stay code.
enum class Look : std::uint8_t {
    None,
    Sprite,  // SpriteRenderer: key = sprite, size, colour, sort
    Text,    // TextLabel: key = text, fontSize, colour, sort, size = its box
    Image,   // UIImage: key = sprite, size, colour, sort
    Button,  // a popup's pill: "button" sprite of `size` in `paint` at sort 3, the target, and a
             // "label" child with the caption `key` (white on the accent, dark on the quiet pill)
    Close,   // a close cross: "icon_close", 0.9 wide, in the panel's text colour at sort 3; the
             // target's collider is `size`
};

// What else a record's object gets.
enum PieceFlag : std::uint8_t {
    kInactive = 1,       // SetActive(false)
    kUiButton = 2,       // a UIButton
    kSortingGroup = 4,   // a SortingGroup at `sort` (the look, if any, at 0)
    kCanvasGroup = 8,    // a CanvasGroup (alpha 1)
    kRayBlocker = 16,    // listed in rayBlockers
    kStoreOpener = 32,   // listed in openStoreButtons
};

// How a text sits in its box (centred and bold unless told).
enum TextStyle : std::uint8_t { kRight = 1, kThin = 2, kBottom = 4 };

// A record's parent: an earlier record of the same table, the scene root, or the object the table
// is placed under.
constexpr std::int8_t kRoot = -1;
constexpr std::int8_t kBase = -2;
constexpr float kNoTarget = -1;  // every target code is 0 or more
constexpr float kKeepScale = -1;

// The colours of the records, by name.
enum class Paint : std::uint8_t {
    White, Clear, Dim, Panel, PanelText, QuietText, Accent, ScoreDay, Button, ButtonQuiet, RetryDay,
    // With an alpha of their own.
    ScoreDayHidden, IconDayHidden, AccentPlay, AccentRing, WhiteHidden, WhiteBalance,
    PanelHidden, PanelTextHidden, PanelTextRule, PanelTextEmpty
};
constexpr Color kPaints[] = {
    kWhite,
    kClear,
    kDim,
    kPanel,
    kPanelText,
    kQuietText,
    kAccent,
    kScoreDay,
    kButton,
    kButtonQuiet,
    kRetryDay,
    // With an alpha of their own.
    WithAlpha(kScoreDay, 0),
    WithAlpha(kIconDay, 0),
    WithAlpha(kAccent, 0.75f),
    WithAlpha(kAccent, 0.5f),
    WithAlpha(kWhite, 0),
    WithAlpha(kWhite, 0.95f),
    WithAlpha(kPanel, 0),
    WithAlpha(kPanelText, 0),
    WithAlpha(kPanelText, 0.18f),
    WithAlpha(kPanelText, 0.75f),
};

struct Piece {
    const char* name;
    const char* key = "";
    Vec3 at{};
    Vec2 size{};
    float fontSize = 0;
    float code = kNoTarget;  // a target code: local z and a collider as big as the look, at least
                             // a fingertip where the object is shown at `shown`
    float scale = kKeepScale;
    float shown = 1;
    std::int16_t sort = 0;
    std::int8_t parent = kRoot;
    Look look = Look::None;
    Paint paint = Paint::White;
    std::uint8_t flags = 0;
    std::uint8_t style = 0;
    SceneObject* SceneContent::*object = nullptr;  // where the object goes in the content
    TextLabel* SceneContent::*label = nullptr;     // where its text label goes
};

// ---- The records ----
constexpr Piece kPlayHudTexts[] = {
    // Score: the game puts it at (0, 3.24) on a level, (0, 3.85) on the daily challenge. It rests
    // on its position, so it stays clear of the board's top row.
    {.name = "scoreText", .key = "0", .at = {0, 3.24f, 0}, .size = {6, 1.2f}, .fontSize = 1.0f,
     .sort = order::kUiText, .look = Look::Text, .paint = Paint::ScoreDayHidden, .style = kBottom,
     .label = &SceneContent::scoreText},
    {.name = "highScoreText", .key = "<size=75%>Tutorial <size=100%>\n0", .at = {0, 3.7f, 0},
     .size = {6, 2}, .fontSize = 0.9f, .sort = order::kUiText, .look = Look::Text,
     .paint = Paint::ScoreDay, .label = &SceneContent::highScoreText},
};

// Under progressBarParent (the base), then the play screen's other texts.
constexpr Piece kPlayHudTargets[] = {
    {.name = "progressTxt", .key = "0", .at = {3.95f, 0, 0}, .size = {1.6f, 0.6f}, .fontSize = 0.5f,
     .sort = order::kUiText, .parent = kBase, .look = Look::Text, .paint = Paint::ScoreDay,
     .label = &SceneContent::progressTxt},
    {.name = "targetNumberGO", .key = "Target", .at = {0, 6.6f, 0}, .size = {4, 0.8f},
     .fontSize = 0.6f, .scale = 0, .sort = order::kUiText, .look = Look::Text,
     .paint = Paint::ScoreDay, .object = &SceneContent::targetNumberGO},
    // Between the progress bar and the level caption, clear of both with two lines.
    {.name = "gameOverText", .at = {0, 7.08f, 0}, .size = {10, 1.3f}, .fontSize = 0.7f, .scale = 0,
     .sort = order::kUiText, .look = Look::Text, .paint = Paint::ScoreDayHidden,
     .object = &SceneContent::gameOverText},
    {.name = "areYouSureText", .at = {0, -8.0f, 0}, .size = {8, 0.8f}, .fontSize = 0.6f,
     .sort = order::kUiText, .look = Look::Text, .paint = Paint::ScoreDayHidden,
     .label = &SceneContent::areYouSureText},
};

// The icons of allIcons, in the order they are made. Home: alpha 0.75, scale 0.75 ([14]: scale
// 1); play icons start hidden (scale 0). A `box` replaces the square of IconSizeFor(shownScale).
struct IconRecord {
    std::size_t slot;
    const char* name;
    const char* sprite;
    Vec3 at;
    float shownScale;
    float scale;
    float alpha;
    float code = kNoTarget;
    Vec2 box{};
    bool isActive = true;
};
constexpr float kHomeRowY = -9.35f;
constexpr float kPlayRowY = -7.0f;
constexpr IconRecord kIcons[] = {
    {slot::kStore, "storeIcon", "icon_store", {-4.55f, 9.0f, 0}, 0.75f, 0.75f, 0.75f,
     code::kOpenStore},
    {slot::kSoundOn, "soundOn", "icon_sound_on", {-2.2f, kHomeRowY, 0}, 0.75f, 0.75f, 0.75f,
     code::kSound},
    {slot::kSoundOff, "soundOff", "icon_sound_off", {-2.2f, kHomeRowY, 0}, 0.75f, 0.75f, 0.75f,
     code::kSound, {}, false},
    {slot::kNightMode, "nightMode", "icon_night", {0, kHomeRowY, 0}, 0.75f, 0.75f, 0.75f,
     code::kNightMode},
    {slot::kHelp, "help", "icon_help", {2.2f, kHomeRowY, 0}, 0.75f, 0.75f, 0.75f, code::kHelp},
    {slot::kGoal, "goalFlag", "icon_goal", {4.5f, 7.2f, 0}, 0.6f, 0, 0},
    {slot::kReset, "reset", "icon_reset", {1.3f, kPlayRowY, 0}, 0.45f, 0, 0, code::kReset},
    {slot::kBack, "back", "icon_back", {-3.9f, kPlayRowY, 0}, 0.6f, 0, 0, code::kBack},
    {slot::kUndo, "undo", "icon_undo", {-1.3f, kPlayRowY, 0}, 0.6f, 0, 0, code::kUndo},
    {slot::kGo, "go", "icon_go", {3.9f, kPlayRowY, 0}, 0.6f, 0, 0, code::kGo},
    // A thin rule under the board at play, above the settings row at home.
    {slot::kDivider, "divider", "divider", {0, -8.73f, 0}, 1, 1, 0.75f, kNoTarget, {9, 0.06f}},
    // Reserved slots: themed like the others, never shown.
    {slot::kReserved11, "reserved11", "icon_blank", {0, 0, 0}, 1, 0, 0, kNoTarget, {}, false},
    {slot::kReserved12, "reserved12", "icon_blank", {0, 0, 0}, 1, 0, 0, kNoTarget, {}, false},
    // The continue offer after a loss: a pill under the play row.
    {slot::kContinueOffer, "continueOffer", "icon_continue", {0, -9.0f, 0}, 0.45f, 0, 0,
     code::kContinueOffer, {4.6f, 2.3f}},
    {slot::kLeaderboard, "leaderboard", "icon_leaderboard", {4.55f, 9.0f, 0}, 1, 1, 0.75f,
     code::kLeaderboard},
};

constexpr float kDailyLbSize = 1.1f / 0.92f;
constexpr Piece kDailyPlayIcons[] = {
    {.name = "dailyLBIcon", .key = "icon_leaderboard", .at = {1.3f, kPlayRowY, 0},
     .size = {kDailyLbSize, kDailyLbSize}, .code = code::kLeaderboard, .scale = 0, .shown = 0.92f,
     .sort = order::kUi, .look = Look::Sprite, .paint = Paint::IconDayHidden,
     .object = &SceneContent::dailyLBIcon},
    // Shown at 0.45 after a daily challenge ends.
    {.name = "retryDailyButton", .key = "icon_retry_daily", .at = {0, -9.0f, 0},
     .size = {4.6f, 2.3f}, .code = code::kRetryDailyOffer, .scale = 0, .shown = 0.45f, .sort = order::kUi,
     .look = Look::Sprite, .paint = Paint::RetryDay, .object = &SceneContent::retryDailyButton},
};

constexpr Piece kHome[] = {
    {.name = "playButton", .key = "icon_play", .at = {0, 0.2f, 0}, .size = {4, 4},
     .code = code::kPlay, .scale = 0.7f, .sort = order::kUi + 2, .look = Look::Sprite,
     .paint = Paint::AccentPlay, .object = &SceneContent::playButton},
    {.name = "playRing", .key = "ring", .size = {4.6f, 4.6f}, .sort = order::kUi + 1, .parent = 0,
     .look = Look::Sprite, .paint = Paint::AccentRing, .object = &SceneContent::playRing},
    // Its fingertip swipes just under the home board's bottom row (the board's top row is kept
    // at y 2.6 and no board is more than six rows tall), clear of the daily board.
    {.name = "swipeHint", .key = "hand", .at = {-1.2f, -3.9f, 0}, .size = {1.2f, 1.5f},
     .sort = order::kUi + 3, .look = Look::Sprite, .paint = Paint::WhiteHidden,
     .object = &SceneContent::swipeHint},
    {.name = "chest", .key = "chest", .at = {2.27f, 3.78f, 1.66f}, .size = {1.6f, 1.35f},
     .sort = order::kUi, .look = Look::Sprite, .paint = Paint::White,
     .object = &SceneContent::chest},
    {.name = "chestText", .key = "0", .at = {0, -0.05f, 0}, .size = {1.4f, 0.6f}, .fontSize = 0.45f,
     .sort = order::kUiText, .parent = 3, .look = Look::Text, .paint = Paint::WhiteBalance,
     .label = &SceneContent::chestText},
    // Above the chest, on the background (below it, it would sit on the board's corner).
    {.name = "chestText2", .key = "coins", .at = {0, 0.95f, 0}, .size = {2, 0.5f},
     .fontSize = 0.35f, .sort = order::kUiText, .parent = 3, .look = Look::Text,
     .paint = Paint::ScoreDay, .label = &SceneContent::chestText2},
    {.name = "coinsParent", .object = &SceneContent::coinsParent},
    // The tip of level 4.
    {.name = "tip_1", .key = "panel", .at = {0, 0.5f, 0}, .size = {8.4f, 3.4f}, .scale = 0,
     .sort = order::kTip, .look = Look::Sprite, .paint = Paint::Panel, .flags = kSortingGroup,
     .object = &SceneContent::tip_1},
    {.name = "text",
     .key = "Tip\n<size=70%>Keep going through matching numbers:\neach one doubles again "
            "and scores a combo!",
     .at = {0, 0.35f, 0}, .size = {8, 2.4f}, .fontSize = 0.6f, .sort = 1, .parent = 7,
     .look = Look::Text, .paint = Paint::PanelText},
    {.name = "tipArrow", .key = "hand", .at = {0, -1.25f, 0}, .size = {0.9f, 1.1f}, .sort = 2,
     .parent = 7, .look = Look::Sprite, .paint = Paint::Accent},
};

constexpr Piece kHowToPlayTop[] = {
    // The panel swallows taps on what lies behind it, but leaves the settings row free (the help
    // icon closes it).
    {.name = "howToPlayPanel", .key = "panel", .at = {0, 0.6f, 0}, .size = {10.6f, 15},
     .code = code::kRayBlocker, .sort = order::kHowToPlay, .look = Look::Image,
     .paint = Paint::PanelHidden, .flags = kSortingGroup | kRayBlocker | kInactive,
     .object = &SceneContent::howToPlayPanel},
    {.name = "howTo1",
     .key = "How to play\n<size=70%>Draw a trail from a number through empty cells\nto the "
            "same number. Each match doubles what\nthe trail looks for next: 2, 4, 8 ...",
     .at = {0, 4.6f, 0}, .size = {10, 3.2f}, .fontSize = 0.6f, .sort = 2, .parent = 0,
     .look = Look::Text, .paint = Paint::PanelTextHidden, .object = &SceneContent::howTo1},
};
// Under the panel, after the demo squares.
constexpr Piece kHowToPlayBottom[] = {
    {.name = "howTo2",
     .key = "<size=70%>When no trail is left to draw, the blocks travel\nyour trails and "
            "merge. Reach the target\nto light a star!",
     .at = {0, -2.6f, 0}, .size = {10, 5}, .fontSize = 0.6f, .sort = 2, .parent = kBase,
     .look = Look::Text, .paint = Paint::PanelTextHidden, .object = &SceneContent::howTo2},
    // The game appends "\n<i>v...</i>\n\n(Privacy Policy)": six lines in all, centred, so the
    // link is the sixth line, 2.5 line heights below the text's centre.
    {.name = "privacyLink", .key = "square", .at = {0, -2.5f * 0.6f, 0}, .size = {4.5f, 0.75f},
     .code = code::kPrivacy, .sort = 3, .parent = 0, .look = Look::Sprite, .paint = Paint::Clear,
     .object = &SceneContent::privacyLink},
};

// A popup: closed (scale 0), drawn above everything through its sorting group, with a
// full-screen ray blocker behind its panel that swallows taps. Records 0 to 2 of its table.
constexpr Piece PopupRoot(const char* name, int sort, SceneObject* SceneContent::*object) {
    return {.name = name, .at = {0, 0.5f, 0}, .scale = 0, .sort = static_cast<std::int16_t>(sort),
            .flags = kSortingGroup, .object = object};
}
constexpr Piece kRayBlockerPiece = {.name = "rayBlocker", .key = "square", .at = {0, -0.5f, 0},
                                    .size = {24, 30}, .code = code::kRayBlocker, .parent = 0,
                                    .look = Look::Sprite, .paint = Paint::Dim, .flags = kRayBlocker};
constexpr Piece PopupPanel(Vec2 size) {
    return {.name = "panel", .key = "panel", .size = size, .sort = 1, .parent = 0,
            .look = Look::Sprite, .paint = Paint::Panel};
}
constexpr Piece PopupText(const char* name, Vec3 at, const char* text, float fontSize, Vec2 box,
                          TextLabel* SceneContent::*label = nullptr) {
    return {.name = name, .key = text, .at = at, .size = box, .fontSize = fontSize, .sort = 2,
            .parent = 0, .look = Look::Text, .paint = Paint::PanelText, .label = label};
}
constexpr Piece PopupButton(const char* name, Vec2 at, Vec2 size, float targetCode,
                            const char* caption, Paint fill, std::int8_t parent = 0) {
    return {.name = name, .key = caption, .at = {at.x, at.y, 0}, .size = size, .code = targetCode,
            .parent = parent, .look = Look::Button, .paint = fill};
}
constexpr Piece CloseButton(Vec2 at, float targetCode, std::int8_t parent = 0) {
    return {.name = "closeButton", .at = {at.x, at.y, 0}, .size = {1.1f, 1.1f}, .code = targetCode,
            .parent = parent, .look = Look::Close};
}
// A coin chest with its balance (the record after it).
constexpr Piece Chest(const char* name, Vec2 at, SceneObject* SceneContent::*object) {
    return {.name = name, .key = "chest", .at = {at.x, at.y, 0}, .size = {1.8f, 1.5f}, .sort = 3,
            .parent = 0, .look = Look::Sprite, .paint = Paint::White, .object = object};
}
constexpr Piece ChestBalance(std::int8_t chest, TextLabel* SceneContent::*label) {
    return {.name = "balance", .key = "0", .at = {0, -0.05f, 0}, .size = {1.6f, 0.6f},
            .fontSize = 0.5f, .sort = 4, .parent = chest, .look = Look::Text, .paint = Paint::White,
            .label = label};
}
// The price on a pay button (a coin beside it).
constexpr Piece Price(const char* name, std::int8_t button, const char* text,
                      TextLabel* SceneContent::*label = nullptr) {
    return {.name = name, .key = text, .at = {-0.35f, 0, 0}, .size = {1, 0.8f}, .fontSize = 0.6f,
            .sort = 5, .parent = button, .look = Look::Text, .paint = Paint::White, .label = label};
}
constexpr Piece PriceCoin(std::int8_t button) {
    return {.name = "coinIcon", .key = "coin", .at = {0.45f, 0, 0}, .size = {0.6f, 0.6f}, .sort = 5,
            .parent = button, .look = Look::Sprite, .paint = Paint::White};
}
// "Coin store" in a popup: its UIButton's listener opens the store.
constexpr Piece OpenStoreButton(Vec2 at) {
    return {.name = "openStoreButton", .key = "button", .at = {at.x, at.y, 0}, .size = {3.2f, 0.9f},
            .code = code::kOpenStore, .sort = 3, .parent = 0, .look = Look::Sprite,
            .paint = Paint::ButtonQuiet, .flags = kUiButton | kStoreOpener};
}
constexpr Piece OpenStoreLabel(std::int8_t button) {
    return {.name = "label", .key = "Coin store", .size = {3.2f, 0.9f}, .fontSize = 0.45f,
            .sort = 4, .parent = button, .look = Look::Text, .paint = Paint::PanelText};
}

constexpr Piece kRatePopup[] = {
    PopupRoot("ratePopup", order::kRatePopup, &SceneContent::ratePopup),
    kRayBlockerPiece,
    PopupPanel({8.6f, 7.4f}),
    PopupText("rateText2", {0, 2.4f, 0}, "Congrats!\nLevel 29 completed", 0.65f, {8, 1.6f},
              &SceneContent::rateText2),
    // Five line breaks come first, so "Thank you!" lands on the same line later on.
    PopupText("rateText", {0, 1.6f, 0}, "\n\n\n\n\nEnjoying Merge Trails?", 0.55f, {8, 3.6f},
              &SceneContent::rateText),
    PopupButton("rateButton", {-1.95f, -2.3f}, {3.4f, 1.2f}, code::kRate, "Rate", Paint::Button),
    PopupButton("skipRatingButton", {1.95f, -2.3f}, {3.4f, 1.2f}, code::kSkipRating, "Not now",
                Paint::ButtonQuiet),
};

constexpr Piece kContinuePopup[] = {
    PopupRoot("popupContinue", order::kContinuePopup, &SceneContent::popupContinue),
    kRayBlockerPiece,
    PopupPanel({8.6f, 7.8f}),
    PopupText("title", {0, 2.9f, 0}, "Continue?\n<size=65%>Remove two tiles and play on", 0.7f,
              {8, 1.6f}),
    Chest("continueChest", {-2.3f, 0.6f}, &SceneContent::continueChest),  // 4
    ChestBalance(4, &SceneContent::continueChestText),
    PopupButton("buyContinueButton", {1.7f, 0.6f}, {3.6f, 1.4f}, code::kBuyContinue, "",
                Paint::Button),  // 6
    Price("rewadCoinsText", 6, "3", &SceneContent::rewadCoinsText),
    PriceCoin(6),
    PopupButton("quickBuyButton", {-2.0f, -2.3f}, {3.4f, 1.0f}, code::kQuickBuyContinue,
                "+20 coins", Paint::ButtonQuiet),
    OpenStoreButton({2.0f, -2.3f}),  // 10
    OpenStoreLabel(10),
    CloseButton({3.7f, 3.3f}, code::kClosePopup),
};

constexpr Piece kRetryPopup[] = {
    PopupRoot("retryDCPopup", order::kRetryPopup, &SceneContent::retryDCPopup),
    kRayBlockerPiece,
    PopupPanel({8.6f, 7.8f}),
    PopupText("title", {0, 2.9f, 0}, "Try again?\n<size=65%>Replay today's challenge", 0.7f,
              {8, 1.6f}),
    Chest("dailyChest", {-2.3f, 0.6f}, &SceneContent::dailyChest),  // 4
    ChestBalance(4, &SceneContent::dcRetryChestText),
    PopupButton("payRetryButton", {1.7f, 0.6f}, {3.6f, 1.4f}, code::kPayRetryDaily, "",
                Paint::Button),  // 6
    Price("price", 6, "8"),
    PriceCoin(6),
    PopupButton("quickBuyButton", {-2.0f, -2.3f}, {3.4f, 1.0f}, code::kQuickBuyRetry, "+50 coins",
                Paint::ButtonQuiet),
    OpenStoreButton({2.0f, -2.3f}),  // 10
    OpenStoreLabel(10),
    CloseButton({3.7f, 3.3f}, code::kCloseRetryDaily),
};

constexpr Piece kBuyCoinsPopupTop[] = {
    PopupRoot("popupBuyCoins", order::kBuyCoinsPopup, &SceneContent::popupBuyCoins),
    kRayBlockerPiece,
    PopupPanel({8.8f, 9.4f}),
    PopupText("title", {0, 3.85f, 0}, "Coin store", 0.75f, {8, 1}),
    // Store coins fly to (0, 3.36) in world space: the balance sits there.
    PopupText("storeChestText", {0.35f, 2.86f, 0}, "0", 0.65f, {3, 0.9f},
              &SceneContent::storeChestText),
    {.name = "coinIcon", .key = "coin", .at = {-0.75f, 2.86f, 0}, .size = {0.7f, 0.7f}, .sort = 3,
     .parent = 0, .look = Look::Sprite, .paint = Paint::White},
    {.name = "purchaseButton0", .parent = 0, .flags = kUiButton | kInactive},  // 6
    PopupButton("giftButton", {0, -3.55f}, {3.4f, 0.9f}, code::kStoreGift, "Free gift",
                Paint::ButtonQuiet),  // 7
};
// Under the store, after the coin packs.
constexpr Piece kBuyCoinsPopupBottom[] = {
    {.name = "purchaseButton6", .at = {0, 0, code::kStoreReserved}, .parent = kBase,
     .flags = kUiButton | kInactive},
    CloseButton({3.8f, 4.1f}, code::kClosePopup, kBase),
};

// The leaderboard screen's columns: ranks centred, scores and days lined up on their right edges.
constexpr float kLeaderboardLeft = -kLeaderboardRowWidth / 2;
constexpr Vec2 kRankBox{1.1f, 0.6f}, kScoreBox{2.8f, 0.6f}, kDayBox{2.9f, 0.6f};
constexpr float kRankX = kLeaderboardLeft + 0.35f + kRankBox.x / 2;
constexpr float kScoreX = kLeaderboardLeft + 4.45f - kScoreBox.x / 2;
constexpr float kDayX = -kLeaderboardLeft - 0.35f - kDayBox.x / 2;

constexpr Piece kLeaderboardTop[] = {
    {.name = "leaderboardScreen", .sort = order::kLeaderboardScreen,
     .flags = kSortingGroup | kCanvasGroup | kInactive, .object = &SceneContent::leaderboardScreen},
    {.name = "backdrop", .key = "background", .size = {24, 30}, .code = code::kLeaderboardBackdrop,
     .parent = 0, .look = Look::Sprite, .paint = Paint::Dim,
     .object = &SceneContent::leaderboardBackdrop},
    {.name = "panel", .key = "panel", .at = {0, kLeaderboardPanelY, 0},
     .size = kLeaderboardPanelSize, .code = code::kLeaderboardPanel, .sort = 1, .parent = 0,
     .look = Look::Sprite, .paint = Paint::Panel, .object = &SceneContent::leaderboardPanel},
    // Everything on the panel hangs from its "top" so the game can fit the panel to the rows.
    {.name = "top", .at = {0, kLeaderboardPanelSize.y / 2, 0}, .parent = 2},  // 3
    {.name = "icon", .key = "icon_leaderboard", .at = {0, -1.0f, 0}, .size = {1.1f, 1.1f},
     .sort = 2, .parent = 3, .look = Look::Sprite, .paint = Paint::Accent,
     .object = &SceneContent::leaderboardIcon},
    {.name = "title", .key = "Level reached", .at = {0, -1.95f, 0}, .size = {7.4f, 0.9f},
     .fontSize = 0.8f, .sort = 2, .parent = 3, .look = Look::Text, .paint = Paint::PanelText,
     .label = &SceneContent::leaderboardTitle},
    // Under the title, while the device's scores stand in for the leaderboard server's.
    {.name = "sourceText", .key = "showing this device's scores", .at = {0, -2.56f, 0},
     .size = {7.4f, 0.35f}, .fontSize = 0.3f, .sort = 3, .parent = 3, .look = Look::Text,
     .paint = Paint::QuietText, .flags = kInactive, .style = kThin},
    {.name = "heading", .at = {0, kLeaderboardHeadingY, 0}, .parent = 3},  // 7
    {.name = "rank", .key = "Rank", .at = {kRankX, 0, 0}, .size = kRankBox, .fontSize = 0.36f,
     .sort = 3, .parent = 7, .look = Look::Text, .paint = Paint::QuietText},
    {.name = "score", .key = "Level", .at = {kScoreX, 0, 0}, .size = kScoreBox, .fontSize = 0.36f,
     .sort = 3, .parent = 7, .look = Look::Text, .paint = Paint::QuietText, .style = kRight,
     .label = &SceneContent::leaderboardScoreHeading},
    {.name = "date", .key = "Date", .at = {kDayX, 0, 0}, .size = kDayBox, .fontSize = 0.36f,
     .sort = 3, .parent = 7, .look = Look::Text, .paint = Paint::QuietText, .style = kRight},
    {.name = "rule", .key = "square", .at = {0, -0.34f, 0}, .size = {kLeaderboardRowWidth, 0.035f},
     .sort = 2, .parent = 7, .look = Look::Sprite, .paint = Paint::PanelTextRule},
};
// Under "top", after the rows.
constexpr Piece kLeaderboardBottom[] = {
    // In the middle of the smallest panel (a board without scores shows no heading).
    {.name = "emptyText", .key = "No scores yet\n<size=65%>Your best ones will show here",
     .at = {0, kLeaderboardFirstRowY - 0.5f * kLeaderboardRowStep, 0}, .size = {7.4f, 1.6f},
     .fontSize = 0.65f, .sort = 3, .parent = kBase, .look = Look::Text,
     .paint = Paint::PanelTextEmpty, .flags = kInactive,
     .label = &SceneContent::leaderboardEmptyText},
    {.name = "closeButton", .at = {kLeaderboardPanelSize.x / 2 - 0.75f, -0.75f, 0},
     .size = {1.2f, 1.2f}, .code = code::kLeaderboardClose, .parent = kBase, .look = Look::Close,
     .object = &SceneContent::leaderboardCloseButton},
    // Root object: with the board at the world origin its local coordinates are the board's.
    // Level 0 swipes it along x from here to 1.9.
    {.name = "finger", .key = "hand", .at = {-1.5f, 0, 0}, .size = {1.2f, 1.5f},
     .sort = order::kFinger, .look = Look::Sprite, .paint = Paint::WhiteHidden,
     .object = &SceneContent::finger},
};

// Under the anchor the daily challenge's frame.
constexpr Piece kDailyFrame[] = {
    {.name = "dailyChallengeAnchor", .at = layout::kDailyAnchor},
    // An invisible hit area on the object itself puts its collider above the board's cells when
    // both lie under a finger.
    {.name = "dailyChallenge", .key = "square", .at = layout::kDailyHidden, .size = {3.4f, 3.4f},
     .code = code::kDailyChallenge, .sort = order::kDailyFrame, .parent = 0, .look = Look::Sprite,
     .paint = Paint::Clear, .object = &SceneContent::dailyChallengeObject},
    {.name = "frame", .parent = 1, .flags = kCanvasGroup},  // 2
    {.name = "frameSprite", .key = "frame", .size = {3.4f, 3.4f}, .sort = order::kDailyFrame - 5,
     .parent = 2, .look = Look::Sprite, .paint = Paint::Panel},
    {.name = "caption", .key = "Daily", .at = {0, 2.05f, 0}, .size = {3, 0.7f}, .fontSize = 0.5f,
     .sort = order::kUiText, .parent = 2, .look = Look::Text, .paint = Paint::PanelText},
};

class Builder {
public:
    explicit Builder(Engine& engine) : engine_(engine) {}

    SceneContent Build() {
        BuildCamera();
        BuildControllers();
        BuildBackground();
        BuildTemplates();
        BuildLevelBoard();
        BuildDailyChallenge();
        BuildPlayHud();
        BuildIcons();
        BuildHome();
        BuildHowToPlay();
        Place(kRatePopup);
        Place(kContinuePopup);
        Place(kRetryPopup);
        BuildBuyCoinsPopup();
        BuildLeaderboardScreen();
        BuildColours();
        BuildSceneTweens();
        WireStoreOpeners();
        return std::move(c_);
    }

private:
    // ---- Small helpers ----
    // The ones used all over stay calls of their own (noinline): the scene is built once, and a
    // copy in each of some hundred places would only make the download bigger.
    [[gnu::noinline]]
    SceneObject& Make(std::string_view name, SceneObject* parent, Vec3 local = {}) {
        SceneObject& o = engine_.CreateObject(std::string(name), parent);
        o.transform.localPosition = local;
        return o;
    }
    [[gnu::noinline]]
    SpriteRenderer& Sprite(SceneObject& o, std::string_view sprite, Vec2 size, Color color, int sort) {
        auto& s = o.AddComponent<SpriteRenderer>();
        s.sprite = sprite;
        s.size = size;
        s.color = color;
        s.sortingOrder = sort;
        return s;
    }
    [[gnu::noinline]]
    TextLabel& Text(SceneObject& o, std::string_view text, float fontSize, Color color, int sort,
                    Vec2 box) {
        auto& t = o.AddComponent<TextLabel>();
        t.SetText(std::string(text));
        t.fontSize = fontSize;
        t.color = color;
        t.sortingOrder = sort;
        t.boxSize = box;
        return t;
    }
    [[gnu::noinline]]
    UIImage& Image(SceneObject& o, std::string_view sprite, Vec2 size, Color color, int sort) {
        auto& image = o.AddComponent<UIImage>();
        image.sprite = sprite;
        image.size = size;
        image.color = color;
        image.sortingOrder = sort;
        return image;
    }
    // A touchable object: its target code as local z and a collider.
    [[gnu::noinline]]
    BoxCollider2D& Target(SceneObject& o, float targetCode, Vec2 size) {
        o.transform.localPosition.z = targetCode;
        o.layer = targetCode == code::kCell ? layout::kCellLayer : layout::kUiLayer;
        auto& col = o.AddComponent<BoxCollider2D>();
        col.size = size;
        return col;
    }
    [[gnu::noinline]]
    void SetScale(SceneObject& o, float s) { o.transform.localScale = {s, s, s}; }
    // A collider at least a fingertip wide and tall where it is shown at `shownScale` (it may
    // reach beyond its picture).
    static Vec2 Reach(Vec2 size, float shownScale = 1) {
        const float least = layout::kMinTouch / shownScale;
        return {std::max(size.x, least), std::max(size.y, least)};
    }

    // One record's object under `parent`.
    [[gnu::noinline]]
    SceneObject& Place(const Piece& p, SceneObject* parent) {
        SceneObject& o = Make(p.name, parent, p.at);
        const bool isGroup = p.flags & kSortingGroup;
        if (isGroup) o.AddComponent<SortingGroup>().sortingOrder = p.sort;
        if (p.flags & kCanvasGroup) o.AddComponent<CanvasGroup>();
        const Color paint = kPaints[static_cast<std::size_t>(p.paint)];
        const int sort = isGroup ? 0 : p.sort;
        switch (p.look) {
            case Look::None: break;
            case Look::Sprite: Sprite(o, p.key, p.size, paint, sort); break;
            case Look::Image: Image(o, p.key, p.size, paint, sort); break;
            case Look::Text: {
                TextLabel& t = Text(o, p.key, p.fontSize, paint, sort, p.size);
                if (p.style & kRight) t.align = TextAlign::Right;
                if (p.style & kThin) t.isBold = false;
                if (p.style & kBottom) t.valign = TextVAlign::Bottom;
                if (p.label) c_.*p.label = &t;
                break;
            }
            case Look::Button: {
                Sprite(o, "button", p.size, paint, 3);
                Target(o, p.code, Reach(p.size, p.shown));
                SceneObject& label = Make("label", &o);
                // White reads on the accent; the light quiet pill takes the panel's dark text.
                const Color ink = p.paint == Paint::ButtonQuiet ? kPanelText : kWhite;
                Text(label, p.key, 0.55f, ink, 4, p.size);
                break;
            }
            case Look::Close: Sprite(o, "icon_close", {0.9f, 0.9f}, kPanelText, 3); break;
        }
        if (p.code != kNoTarget && p.look != Look::Button) Target(o, p.code, Reach(p.size, p.shown));
        if (p.scale != kKeepScale) SetScale(o, p.scale);
        if (p.flags & kUiButton) o.AddComponent<UIButton>();
        if (p.flags & kInactive) o.SetActive(false);
        if (p.flags & kRayBlocker) c_.rayBlockers.push_back(&o);
        if (p.flags & kStoreOpener) c_.openStoreButtons.push_back(&o);
        if (p.object) c_.*p.object = &o;
        return o;
    }
    // A table's records in order, each under its parent; `made` gets the objects.
    [[gnu::noinline]]
    void Place(const Piece* pieces, std::size_t count, SceneObject* base, SceneObject** made) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::int8_t parent = pieces[i].parent;
            SceneObject* under = parent == kBase                         ? base
                                 : parent >= 0 && std::size_t(parent) < i ? made[parent]
                                                                          : nullptr;
            made[i] = &Place(pieces[i], under);
        }
    }
    template <std::size_t N>
    std::array<SceneObject*, N> Place(const Piece (&pieces)[N], SceneObject* base = nullptr) {
        std::array<SceneObject*, N> made{};
        Place(pieces, N, base, made.data());
        return made;
    }

    // ---- Parts of the scene ----
    void BuildCamera() {
        Camera& cam = engine_.MainCamera();
        cam.aspect = 9.0f / 16.0f;
        cam.orthographicSize = layout::kOrthographicSize;
        cam.position = layout::kCameraPosition;
        cam.backgroundColor = Color::FromBytes(0x14, 0x12, 0x10);
    }

    void BuildControllers() {
        SceneObject& main = Make("gameController", nullptr);
        main.tag = "main";
        c_.mainObject = &main;
        c_.levelReaderObject = &Make("levelManager", nullptr);
        c_.audioListener = &Make("audioListener", nullptr);
        templates_ = &Make("templates", nullptr);
        templates_->SetActive(false);  // templates are never drawn, touched or started
    }

    void BuildBackground() {
        SceneObject& bg = Make("newBG", nullptr);
        Sprite(bg, "background", {13, 22}, FromHtml(kDayBackgrounds[0]), order::kBackground);
        SceneObject& gradient = Make("gradient", &bg);
        Sprite(gradient, "gradient", {13, 22}, Color(1, 1, 1, 1), order::kBackgroundGradient);
        gradient.SetActive(false);  // night only
        c_.newBG = &bg;
    }

    void BuildTemplates() {
        // The board cell: the fill is the sprite renderer on the cell itself.
        SceneObject& cell = Make("cell", templates_);
        cell.layer = layout::kCellLayer;
        auto& fill = Sprite(cell, "square", {1, 1}, kWhite, order::kCellFill);
        auto material = std::make_shared<Material>();
        material->name = "roundedSquare";
        for (const char* corner : {"_TL", "_TR", "_BR", "_BL"}) material->SetFloat(corner, 1);
        material->SetFloat("_Invert", 0);
        material->SetFloat("_Radius", 0.25f);
        fill.sharedMaterial = material;
        Target(cell, code::kCell, {1, 1});
        SetScale(cell, layout::kCellScale);
        SceneObject& pathing = Make("pathing", &cell, {0, 0, 0.01f});
        Sprite(pathing, "connector", {0.5f, 0.5f}, kPathing, order::kConnectorHidden);
        // Night cells are see-through: this plate (clear by day, the night theme colours it)
        // keeps the hidden connector from showing through an empty cell.
        SceneObject& underlay = Make("underlay", &cell);
        Sprite(underlay, "square", {1, 1}, kClear, order::kCellUnderlay).sharedMaterial = material;
        SceneObject& shadow = Make("shadow", &cell, {0.05f, -0.07f, 0});
        Sprite(shadow, "shadow", {1, 1}, kShadow, order::kCellShadow);
        // Behind the number, clear unless the cell is painted in a trail's colour.
        SceneObject& plateObject = Make("plate", &cell);
        auto& plate = Sprite(plateObject, "square", {0.56f, 0.56f}, kClear, order::kCellPlate);
        plate.sharedMaterial = material;
        plate.enabled = false;
        SceneObject& number = Make("number", &cell);
        // Digits read at a thumb's distance on the enlarged boards; long numbers shrink to
        // the box.
        auto& label = Text(number, "", 0.6f, kDayNumber, order::kCellLabel, {0.86f, 0.86f});
        auto& plating = cell.AddComponent<NumberPlate>();
        auto colours = std::make_shared<std::vector<Color>>();
        for (const char* html : kBlockColours) colours->push_back(FromHtml(html));
        plating.blockColours = std::move(colours);
        plating.fill = &fill;
        plating.number = &label;
        plating.plate = &plate;
        c_.cellTemplate = &cell;

        // Floating score labels, copied under the score text; the game gives them their
        // self-removing behaviour.
        // They are put beside the score (which rests on its position): the points start where
        // they are put and the combo caption ends there, both resting on the score's line, so
        // neither lands on the score's digits nor on the board's top row. (A box of no width
        // never shrinks its text.)
        SceneObject& floating = Make("floatingScore", templates_);
        auto& points = Text(floating, "+0", 0.7f, kAccent, order::kFloatingText, {0, 1});
        points.align = TextAlign::Left;
        points.valign = TextVAlign::Bottom;
        c_.floatingScore = &floating;
        SceneObject& combo = Make("floatingComboScore", templates_);
        auto& caption = Text(combo, "Good\n+5!", 0.55f, FromHtml(kBlockColours[5]), order::kFloatingText,
                             {0, 1.4f});
        caption.align = TextAlign::Right;
        caption.valign = TextVAlign::Bottom;
        c_.floatingComboScore = &combo;

        SceneObject& coin = Make("coin", templates_);
        Sprite(coin, "coin", {0.7f, 0.7f}, kWhite, order::kFlyingCoin);
        c_.coin = &coin;
    }

    // A pool of cells, copies of the template; the pool object is inactive so spare cells
    // are neither drawn nor touched.
    SceneObject& Pool(std::string_view name, float cellScale, float labelScale, SceneObject* parent = nullptr) {
        SceneObject& pool = Make(name, parent);
        pool.SetActive(false);
        for (int i = 0; i < layout::kPoolSize; ++i) {
            SceneObject& cell = engine_.Instantiate(*c_.cellTemplate, &pool);
            SetScale(cell, cellScale);
            if (SceneObject* label = cell.FindChild("number")) SetScale(*label, labelScale);
        }
        return pool;
    }

    void BuildLevelBoard() {
        // The board sits at the world origin, unscaled and unrotated: movers use board-local
        // coordinates and find cells by world position.
        SceneObject& level = Make("level", nullptr);
        auto& grid = level.AddComponent<GridLayout>();
        grid.cellSize = {layout::kCellSize, layout::kCellSize};
        grid.columns = 1;
        // Drawn bigger than it is: fitted to the screen between the score and the buttons.
        level.AddComponent<ViewTransform>();
        level.AddComponent<BoardFit>().keepsClearAtHome = true;
        c_.level = &level;
        c_.pool = &Pool("pool", layout::kCellScale, 1);
    }

    void BuildDailyChallenge() {
        const auto made = Place(kDailyFrame);
        SceneObject& dc = *made[1];
        dc.transform.localEulerAngles = {0, 0, 15};
        c_.dcFrame = made[2]->GetComponent<CanvasGroup>();

        SceneObject& level = Make("level", &dc);
        auto& grid = level.AddComponent<GridLayout>();
        grid.cellSize = {layout::kMiniCellSize, layout::kMiniCellSize};
        grid.columns = 1;
        level.AddComponent<SortingGroup>().sortingOrder = order::kDailyBoardAtHome;
        level.AddComponent<ViewTransform>();
        auto& fit = level.AddComponent<BoardFit>();
        fit.followsCellSize = true;
        fit.miniCellSize = layout::kMiniCellSize;
        fit.fullCellSize = layout::kCellSize;
        c_.dcLevel = &level;

        SceneObject& triangle = Make("miniPlayTriangle", &dc, {0, 0, 0});
        Sprite(triangle, "triangle", {4, 4}, WithAlpha(kAccent, 0.9f), order::kDailyFrame + 1);
        SetScale(triangle, 0.2f);
        c_.miniPlayTriangle = &triangle;

        // Daily cells wait in miniature, turned with the board they are built into (so moving
        // between pool and board keeps them square to it): the board is first built at home.
        c_.dcPool = &Pool("dcPool", layout::kMiniCellScale, 0, &dc);
    }

    void BuildPlayHud() {
        Place(kPlayHudTexts);

        // Stage stars: a grid keeps the shown ones centred.
        SceneObject& stars = Make("stageStars", nullptr, {0, 8.9f, 0});
        stars.AddComponent<CanvasGroup>().alpha = 0;
        auto& starGrid = stars.AddComponent<GridLayout>();
        starGrid.cellSize = {0.9f, 0.9f};
        starGrid.columns = 7;
        for (int i = 0; i < 7; ++i) {
            SceneObject& star = Make("star" + std::to_string(i), &stars);
            Image(star, "star", {0.75f, 0.75f}, kStarWhite, order::kUi);
            // A dark outline under each star: white unlit stars read on the light day
            // background, and lit ones keep their colour on it.
            SceneObject& outline = Make("outline", &star);
            Image(outline, "star", {0.95f, 0.95f}, kStarOutline, order::kUi - 1);
        }
        starGrid.ForceLayout();
        c_.stageStars = &stars;

        SceneObject& barParent = Make("progressBarParent", nullptr, {0, 8.0f, 0});
        c_.progressBarParent = &barParent.AddComponent<CanvasGroup>();
        c_.progressBarParent->alpha = 0;
        SceneObject& track = Make("track", &barParent, {-0.5f, 0, 0});
        Image(track, "bar", {7, 0.36f}, kTrackDay, order::kUi);
        SceneObject& bar = Make("progressBar", &barParent, {-0.5f, 0, 0});
        UIImage& fill = Image(bar, "bar", {7, 0.36f}, kAccent, order::kUi + 1);
        fill.fillAmount = 0;
        fill.fillMethod = FillMethod::Horizontal;
        c_.progressBar = &fill;

        Place(kPlayHudTargets, &barParent);
    }

    void BuildIcons() {
        c_.allIcons.assign(slot::kCount, nullptr);
        c_.darkModeImage = "icon_night";
        for (const IconRecord& r : kIcons) {
            SceneObject& icon = Make(r.name, nullptr, r.at);
            const float side = IconSizeFor(r.shownScale);
            const Vec2 size = r.box.x > 0 ? r.box : Vec2{side, side};
            Sprite(icon, r.sprite, size, WithAlpha(kIconDay, r.alpha), order::kUi);
            if (r.code != kNoTarget) Target(icon, r.code, Reach(size, r.shownScale));
            SetScale(icon, r.scale);
            if (!r.isActive) icon.SetActive(false);
            if (r.slot < c_.allIcons.size()) c_.allIcons[r.slot] = &icon;
        }
        c_.soundOn = c_.allIcons[slot::kSoundOn];
        c_.soundOff = c_.allIcons[slot::kSoundOff];

        Place(kDailyPlayIcons);

        c_.allIcons[slot::kStore]->AddComponent<UIButton>();
        c_.openStoreButtons.push_back(c_.allIcons[slot::kStore]);
    }

    void BuildHome() {
        const auto home = Place(kHome);
        home[3]->transform.localEulerAngles = {0, 0, -5.6f};  // the chest leans
        // The level board lies under the play button: an opaque disc keeps it from showing
        // through the translucent button and its cut-out triangle (under the ring).
        SceneObject& play = *home[0];
        SceneObject& backing = Make("backing", &play);
        auto disc = std::make_shared<Material>();
        disc->name = "disc";
        for (const char* corner : {"_TL", "_TR", "_BR", "_BL"}) disc->SetFloat(corner, 1);
        disc->SetFloat("_Invert", 0);
        disc->SetFloat("_Radius", 0.5f);
        Sprite(backing, "square", {4.7f, 4.7f}, kPanel, order::kUi).sharedMaterial = disc;
        if (auto* fit = c_.level ? c_.level->GetComponent<BoardFit>() : nullptr) fit->playButton = &play;
    }

    void BuildHowToPlay() {
        const auto top = Place(kHowToPlayTop);
        SceneObject& panel = *top[0];
        // The panel itself stays see-through (0.9); this plate on it comes up with the texts,
        // so nothing of the board beneath shows through them.
        SceneObject& plateObject = Make("plate", &panel);
        auto& plate = Sprite(plateObject, "panel", {10.6f, 15}, WithAlpha(kPanel, 0), 0);
        auto& follower = plateObject.AddComponent<AlphaFollower>();
        follower.source = top[1]->GetComponent<TextLabel>();
        follower.plate = &plate;

        const std::array<int, 5> demo = {2, 0, 2, 0, 4};
        for (std::size_t i = 0; i < demo.size(); ++i) {
            SceneObject& sq = Make("howToSquare" + std::to_string(i), &panel,
                                   {-2.4f + 1.2f * static_cast<float>(i), 1.6f, 0});
            const Color fill = demo[i] == 2   ? FromHtml(kBlockColours[0])
                               : demo[i] == 4 ? FromHtml(kBlockColours[1])
                                              : kPathing;
            Sprite(sq, "square", {1, 1}, WithAlpha(fill, 0), 1);
            // The numbered squares show their numbers, as the board's cells do.
            if (demo[i] != 0) {
                SceneObject& number = Make("number", &sq);
                Text(number, std::to_string(demo[i]), 0.5f, WithAlpha(kDayNumber, 0), 2, {0.86f, 0.86f});
            }
            c_.howToSquares.push_back(&sq);
        }
        // The trail drawn through the squares, 2 -> 2 -> 4, under them (it fades with the middle
        // square, which carries it).
        if (c_.howToSquares.size() == demo.size()) {
            SceneObject& trail = Make("trail", c_.howToSquares[demo.size() / 2]);
            Sprite(trail, "square", {1.2f * static_cast<float>(demo.size() - 1), 0.3f}, WithAlpha(kPathing, 0), 0);
        }

        Place(kHowToPlayBottom, &panel);
    }

    void BuildBuyCoinsPopup() {
        c_.purchaseButtons.assign(7, nullptr);
        const auto made = Place(kBuyCoinsPopupTop);
        SceneObject& p = *made[0];
        c_.purchaseButtons[0] = made[6]->GetComponent<UIButton>();
        c_.purchaseButtons[1] = &made[7]->AddComponent<UIButton>();

        constexpr std::array<const char*, 4> kPackCaptions = {"+20", "+50", "+200", "+500"};
        constexpr std::array<Vec2, 4> kPackAt = {Vec2{-2.1f, 1.05f}, Vec2{2.1f, 1.05f},
                                                 Vec2{-2.1f, -1.35f}, Vec2{2.1f, -1.35f}};
        for (std::size_t n = 0; n < kPackAt.size(); ++n) {
            const float packCode = code::kStorePackFirst + 0.001f * static_cast<float>(n);
            const std::string name = "coinPack" + std::to_string(n);
            SceneObject& pack = Place(PopupButton(name.c_str(), kPackAt[n], {3.8f, 2.0f}, packCode,
                                                  kPackCaptions[n], Paint::Button),
                                      &p);
            if (SceneObject* label = pack.FindChild("label")) label->transform.localPosition.x = 0.5f;
            SceneObject& coins = Make("coins", &pack, {-1.0f, 0, 0});
            Sprite(coins, "coin_stack", {1.1f, 1.1f}, kWhite, 5);
            c_.storeCoinPositions.push_back(&coins);
            c_.purchaseButtons[n + 2] = &pack.AddComponent<UIButton>();
        }

        const auto bottom = Place(kBuyCoinsPopupBottom, &p);
        c_.purchaseButtons[6] = bottom[0]->GetComponent<UIButton>();
    }

    // The device's own leaderboards: a dimmed view, a panel with the podium, the board's title,
    // a heading, ten rows (rank, score, day) and a line for a board without scores. The game
    // fills it and gives it the theme's colours when it opens; these are the day's.
    void BuildLeaderboardScreen() {
        SceneObject& top = *Place(kLeaderboardTop)[3];

        for (int i = 0; i < kLeaderboardRows; ++i) {
            const float y = kLeaderboardFirstRowY - kLeaderboardRowStep * static_cast<float>(i);
            SceneObject& row = Make("row" + std::to_string(i), &top, {0, y, 0});
            SceneObject& stripe = Make("stripe", &row);
            Sprite(stripe, "square", {kLeaderboardRowWidth, kLeaderboardRowStep - 0.08f},
                   WithAlpha(kPanelText, i % 2 == 0 ? 0.05f : 0), 2);
            SceneObject& rank = Make("rank", &row, {kRankX, 0, 0});
            Text(rank, std::to_string(i + 1) + ".", 0.5f, kQuietText, 3, kRankBox);
            SceneObject& score = Make("score", &row, {kScoreX, 0, 0});
            Text(score, "0", 0.55f, kPanelText, 3, kScoreBox).align = TextAlign::Right;
            SceneObject& date = Make("date", &row, {kDayX, 0, 0});
            TextLabel& dayLabel = Text(date, "", 0.45f, kQuietText, 3, kDayBox);
            dayLabel.align = TextAlign::Right;
            dayLabel.isBold = false;
            c_.leaderboardRows.push_back(&row);
        }

        // The close button, then the finger (root object, over everything but this screen).
        Place(kLeaderboardBottom, &top);
        // The finger points at cells: drawn where the level board is drawn.
        if (c_.level && c_.finger) {
            c_.finger->AddComponent<ViewTransform>().follow = c_.level->GetComponent<ViewTransform>();
        }

        // Gold, silver and bronze for the first three places: dark enough on the day panel,
        // light enough on the night one.
        LeaderboardTheme& day = c_.leaderboardDayTheme;
        day.backdrop = kDim;
        day.panel = kPanel;
        day.text = kPanelText;
        day.quietText = kQuietText;
        day.stripe = WithAlpha(kPanelText, 0.05f);
        day.rule = WithAlpha(kPanelText, 0.18f);
        day.icon = kAccent;
        day.medals = {Color::FromBytes(0xB0, 0x7D, 0x0A), Color::FromBytes(0x6F, 0x7A, 0x86),
                      Color::FromBytes(0xA0, 0x58, 0x2A)};
        day.rank = kQuietText;
        LeaderboardTheme& night = c_.leaderboardNightTheme;
        night.backdrop = Color(0, 0, 0, 0.6f);
        night.panel = kNightPanel;
        night.text = kScoreNight;
        night.quietText = WithAlpha(kScoreNight, 0.62f);
        night.stripe = WithAlpha(kWhite, 0.05f);
        night.rule = WithAlpha(kScoreNight, 0.22f);
        night.icon = kAccent;
        night.medals = {Color::FromBytes(0xF2, 0xC0, 0x4E), Color::FromBytes(0xC4, 0xCC, 0xD6),
                        Color::FromBytes(0xE0, 0x9A, 0x62)};
        night.rank = night.quietText;
    }

    void BuildColours() {
        c_.dayNumberCol = kDayNumber;
        c_.numberTextLight = kLightNumber;
        c_.pathingCol = kPathing;
        c_.completedPathCol = kCompletedPath;
        c_.scoreTextDayCol = kScoreDay;
        c_.scoreTextNightCol = kScoreNight;
        for (const char* s : kBlockColours) c_.colourStrings.emplace_back(s);
        for (const char* s : kDayBackgrounds) c_.dayBGCols.push_back(FromHtml(s));
        for (const char* s : kNightBackgrounds) c_.nightBGCols.push_back(FromHtml(s));
        if (auto* bg = c_.newBG->GetComponent<SpriteRenderer>()) bg->color = c_.dayBGCols.front();
    }

    void BuildSceneTweens() {
        SceneTweens& tw = engine_.Tween();
        // Home screen: the play button's ring breathes until play begins.
        tw.Scale(*c_.playRing, 1.12f, 0.8).SetLoops(-1, LoopType::Yoyo).SetId(tween_id::kPlayRing);

        // Home screen hint, shown until the first play: a hand swipes under the play button.
        // At 2.9 s it is out of sight, where play start leaves it.
        if (auto* hand = c_.swipeHint->GetComponent<SpriteRenderer>()) {
            Sequence& swipe = engine_.TweenCore().NewSequence();
            swipe.Append(tw.Fade(*hand, 0.85f, 0.3));
            swipe.Append(tw.LocalMoveX(*c_.swipeHint, 1.2f, 1.6));
            swipe.Append(tw.Fade(*hand, 0, 0.3));
            swipe.AppendInterval(1.0);
            swipe.SetLoops(-1).SetId(tween_id::kSwipeHint).SetTarget(c_.swipeHint);
        }

        // The miniature daily board's play mark pulses.
        tw.Scale(*c_.miniPlayTriangle, 0.25f, 0.7).SetLoops(-1, LoopType::Yoyo).SetId(tween_id::kMiniPlay);

        // Attention on the progress bar near the stage target; played by the game.
        tw.Scale(c_.progressBarParent->Object(), 1.08f, 0.45)
            .SetLoops(-1, LoopType::Yoyo)
            .SetId(tween_id::kProgressBar)
            .Pause();

        // The tip of level 4: its hand nods; played by the game.
        if (SceneObject* arrow = c_.tip_1->FindChild("tipArrow")) {
            tw.LocalMoveY(*arrow, -1.0f, 0.5).SetLoops(-1, LoopType::Yoyo).SetId(tween_id::kTip).Pause();
        }
    }

    // Opening the store: the popups that spend coins step aside (the close target brings them
    // back), the store shows the balance and grows in. Listeners capture the objects
    // themselves, never this builder.
    void WireStoreOpeners() {
        Engine* engine = &engine_;
        SceneObject* store = c_.popupBuyCoins;
        SceneObject* continuePopup = c_.popupContinue;
        SceneObject* retryPopup = c_.retryDCPopup;
        TextLabel* balance = c_.storeChestText;
        for (SceneObject* opener : c_.openStoreButtons) {
            auto* button = opener->GetComponent<UIButton>();
            if (!button) continue;
            button->AddListener([engine, store, continuePopup, retryPopup, balance] {
                continuePopup->SetActive(false);
                retryPopup->SetActive(false);
                balance->SetText(std::to_string(engine->GetServices().prefs.GetInt("coins")));
                engine->Tween().Scale(*store, 1, 0.2);
            });
        }
    }

    Engine& engine_;
    SceneContent c_;
    SceneObject* templates_ = nullptr;
};

}  // namespace

SceneContent BuildScene(Engine& engine) { return Builder(engine).Build(); }

}  // namespace mt
