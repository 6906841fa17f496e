#include "scene/build_scene.h"

#include <algorithm>
#include <array>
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

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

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
        BuildChestAndCoins();
        BuildTip();
        BuildHowToPlay();
        BuildRatePopup();
        BuildContinuePopup();
        BuildRetryPopup();
        BuildBuyCoinsPopup();
        BuildLeaderboardScreen();
        BuildFinger();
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

    // A popup button: a pill with a caption, on the popup's group.
    [[gnu::noinline]]
    SceneObject& PopupButton(SceneObject& popup, std::string_view name, Vec2 at, Vec2 size,
                             float targetCode, std::string_view caption, Color fill) {
        SceneObject& b = Make(name, &popup, {at.x, at.y, 0});
        Sprite(b, "button", size, fill, 3);
        Target(b, targetCode, Reach(size));
        SceneObject& label = Make("label", &b);
        // White reads on the accent; the light quiet pill takes the panel's dark text.
        Text(label, caption, 0.55f, fill == kButtonQuiet ? kPanelText : kWhite, 4, size);
        return b;
    }
    [[gnu::noinline]]
    SceneObject& CloseButton(SceneObject& popup, Vec2 at, float targetCode) {
        SceneObject& b = Make("closeButton", &popup, {at.x, at.y, 0});
        Sprite(b, "icon_close", {0.9f, 0.9f}, kPanelText, 3);
        Target(b, targetCode, Reach({1.1f, 1.1f}));
        return b;
    }
    // A popup: closed (scale 0), drawn above everything through its sorting group, with a
    // full-screen ray blocker behind its panel that swallows taps.
    [[gnu::noinline]]
    SceneObject& Popup(std::string_view name, int sort, Vec2 panelSize) {
        SceneObject& p = Make(name, nullptr, {0, 0.5f, 0});
        p.AddComponent<SortingGroup>().sortingOrder = sort;
        SetScale(p, 0);
        SceneObject& blocker = Make("rayBlocker", &p, {0, -0.5f, 0});
        Sprite(blocker, "square", {24, 30}, kDim, 0);
        Target(blocker, code::kRayBlocker, {24, 30});
        c_.rayBlockers.push_back(&blocker);
        SceneObject& panel = Make("panel", &p);
        Sprite(panel, "panel", panelSize, kPanel, 1);
        return p;
    }
    SceneObject& ChestIn(SceneObject& parent, std::string_view name, Vec2 at, TextLabel*& balance) {
        SceneObject& chest = Make(name, &parent, {at.x, at.y, 0});
        Sprite(chest, "chest", {1.8f, 1.5f}, kWhite, 3);
        SceneObject& text = Make("balance", &chest, {0, -0.05f, 0});
        balance = &Text(text, "0", 0.5f, kWhite, 4, {1.6f, 0.6f});
        return chest;
    }
    SceneObject& OpenStoreButton(SceneObject& parent, Vec2 at, int sort) {
        SceneObject& b = Make("openStoreButton", &parent, {at.x, at.y, 0});
        Sprite(b, "button", {3.2f, 0.9f}, kButtonQuiet, sort);
        Target(b, code::kOpenStore, Reach({3.2f, 0.9f}));
        SceneObject& label = Make("label", &b);
        Text(label, "Coin store", 0.45f, kPanelText, sort + 1, {3.2f, 0.9f});
        b.AddComponent<UIButton>();
        c_.openStoreButtons.push_back(&b);
        return b;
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
        SceneObject& anchor = Make("dailyChallengeAnchor", nullptr, layout::kDailyAnchor);
        SceneObject& dc = Make("dailyChallenge", &anchor, layout::kDailyHidden);
        dc.transform.localEulerAngles = {0, 0, 15};
        // An invisible hit area on the object itself puts its collider above the board's
        // cells when both lie under a finger.
        Sprite(dc, "square", {3.4f, 3.4f}, kClear, order::kDailyFrame);
        Target(dc, code::kDailyChallenge, {3.4f, 3.4f});
        c_.dailyChallengeObject = &dc;

        SceneObject& frame = Make("frame", &dc);
        c_.dcFrame = &frame.AddComponent<CanvasGroup>();
        SceneObject& frameSprite = Make("frameSprite", &frame);
        Sprite(frameSprite, "frame", {3.4f, 3.4f}, kPanel, order::kDailyFrame - 5);
        SceneObject& caption = Make("caption", &frame, {0, 2.05f, 0});
        Text(caption, "Daily", 0.5f, kPanelText, order::kUiText, {3, 0.7f});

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
        // Score: the game puts it at (0, 3.24) on a level, (0, 3.85) on the daily challenge.
        SceneObject& score = Make("scoreText", nullptr, {0, 3.24f, 0});
        c_.scoreText = &Text(score, "0", 1.0f, WithAlpha(kScoreDay, 0), order::kUiText, {6, 1.2f});
        // The score rests on its position, so it stays clear of the board's top row.
        c_.scoreText->valign = TextVAlign::Bottom;

        SceneObject& caption = Make("highScoreText", nullptr, {0, 3.7f, 0});
        c_.highScoreText = &Text(caption, "<size=75%>Tutorial <size=100%>\n0", 0.9f, kScoreDay,
                                 order::kUiText, {6, 2});

        // Stage stars: a grid keeps the shown ones centred.
        SceneObject& stars = Make("stageStars", nullptr, {0, 8.9f, 0});
        stars.AddComponent<CanvasGroup>().alpha = 0;
        auto& starGrid = stars.AddComponent<GridLayout>();
        starGrid.cellSize = {0.9f, 0.9f};
        starGrid.columns = 7;
        for (int i = 0; i < 7; ++i) {
            SceneObject& star = Make("star" + std::to_string(i), &stars);
            auto& image = star.AddComponent<UIImage>();
            image.sprite = "star";
            image.size = {0.75f, 0.75f};
            image.color = kStarWhite;
            image.sortingOrder = order::kUi;
            // A dark outline under each star: white unlit stars read on the light day
            // background, and lit ones keep their colour on it.
            SceneObject& outline = Make("outline", &star);
            auto& rim = outline.AddComponent<UIImage>();
            rim.sprite = "star";
            rim.size = {0.95f, 0.95f};
            rim.color = kStarOutline;
            rim.sortingOrder = order::kUi - 1;
        }
        starGrid.ForceLayout();
        c_.stageStars = &stars;

        SceneObject& barParent = Make("progressBarParent", nullptr, {0, 8.0f, 0});
        c_.progressBarParent = &barParent.AddComponent<CanvasGroup>();
        c_.progressBarParent->alpha = 0;
        SceneObject& track = Make("track", &barParent, {-0.5f, 0, 0});
        auto& trackImage = track.AddComponent<UIImage>();
        trackImage.sprite = "bar";
        trackImage.size = {7, 0.36f};
        trackImage.color = kTrackDay;
        trackImage.sortingOrder = order::kUi;
        SceneObject& bar = Make("progressBar", &barParent, {-0.5f, 0, 0});
        auto& fill = bar.AddComponent<UIImage>();
        fill.sprite = "bar";
        fill.size = {7, 0.36f};
        fill.color = kAccent;
        fill.fillAmount = 0;
        fill.fillMethod = FillMethod::Horizontal;
        fill.sortingOrder = order::kUi + 1;
        c_.progressBar = &fill;
        SceneObject& target = Make("progressTxt", &barParent, {3.95f, 0, 0});
        c_.progressTxt = &Text(target, "0", 0.5f, kScoreDay, order::kUiText, {1.6f, 0.6f});

        SceneObject& goal = Make("targetNumberGO", nullptr, {0, 6.6f, 0});
        Text(goal, "Target", 0.6f, kScoreDay, order::kUiText, {4, 0.8f});
        SetScale(goal, 0);
        c_.targetNumberGO = &goal;

        // Between the progress bar and the level caption, clear of both with two lines.
        SceneObject& over = Make("gameOverText", nullptr, {0, 7.08f, 0});
        Text(over, "", 0.7f, WithAlpha(kScoreDay, 0), order::kUiText, {10, 1.3f});
        SetScale(over, 0);
        c_.gameOverText = &over;

        SceneObject& sure = Make("areYouSureText", nullptr, {0, -8.0f, 0});
        c_.areYouSureText = &Text(sure, "", 0.6f, WithAlpha(kScoreDay, 0), order::kUiText, {8, 0.8f});
    }

    [[gnu::noinline]]
    SceneObject& Icon(std::size_t slot, std::string_view name, std::string_view sprite, Vec3 at,
                      float shownScale, float scale, float alpha, float targetCode, bool isTouchable) {
        SceneObject& icon = Make(name, nullptr, at);
        const float size = IconSizeFor(shownScale);
        Sprite(icon, sprite, {size, size}, WithAlpha(kIconDay, alpha), order::kUi);
        if (isTouchable) Target(icon, targetCode, Reach({size, size}, shownScale));
        SetScale(icon, scale);
        if (slot < c_.allIcons.size()) {
            c_.allIcons[slot] = &icon;
        }
        return icon;
    }

    void BuildIcons() {
        c_.allIcons.assign(slot::kCount, nullptr);
        // Home: alpha 0.75, scale 0.75 ([14]: scale 1); play icons start hidden (scale 0).
        constexpr float kHomeRowY = -9.35f;
        constexpr float kPlayRowY = -7.0f;
        Icon(slot::kStore, "storeIcon", "icon_store", {-4.55f, 9.0f, 0}, 0.75f, 0.75f, 0.75f,
             code::kOpenStore, true);
        Icon(slot::kSoundOn, "soundOn", "icon_sound_on", {-2.2f, kHomeRowY, 0}, 0.75f, 0.75f, 0.75f,
             code::kSound, true);
        Icon(slot::kSoundOff, "soundOff", "icon_sound_off", {-2.2f, kHomeRowY, 0}, 0.75f, 0.75f, 0.75f,
             code::kSound, true)
            .SetActive(false);
        c_.darkModeImage = "icon_night";
        Icon(slot::kNightMode, "nightMode", c_.darkModeImage, {0, kHomeRowY, 0}, 0.75f, 0.75f, 0.75f,
             code::kNightMode, true);
        Icon(slot::kHelp, "help", "icon_help", {2.2f, kHomeRowY, 0}, 0.75f, 0.75f, 0.75f, code::kHelp, true);
        Icon(slot::kGoal, "goalFlag", "icon_goal", {4.5f, 7.2f, 0}, 0.6f, 0, 0, 0, false);
        Icon(slot::kReset, "reset", "icon_reset", {1.3f, kPlayRowY, 0}, 0.45f, 0, 0, code::kReset, true);
        Icon(slot::kBack, "back", "icon_back", {-3.9f, kPlayRowY, 0}, 0.6f, 0, 0, code::kBack, true);
        Icon(slot::kUndo, "undo", "icon_undo", {-1.3f, kPlayRowY, 0}, 0.6f, 0, 0, code::kUndo, true);
        Icon(slot::kGo, "go", "icon_go", {3.9f, kPlayRowY, 0}, 0.6f, 0, 0, code::kGo, true);
        // A thin rule under the board at play, above the settings row at home.
        SceneObject& rule =
            Icon(slot::kDivider, "divider", "divider", {0, -8.73f, 0}, 1, 1, 0.75f, 0, false);
        if (auto* s = rule.GetComponent<SpriteRenderer>()) s->size = {9, 0.06f};
        // Reserved slots: themed like the others, never shown.
        Icon(slot::kReserved11, "reserved11", "icon_blank", {0, 0, 0}, 1, 0, 0, 0, false).SetActive(false);
        Icon(slot::kReserved12, "reserved12", "icon_blank", {0, 0, 0}, 1, 0, 0, 0, false).SetActive(false);
        // The continue offer after a loss: a pill under the play row.
        SceneObject& offer = Icon(slot::kContinueOffer, "continueOffer", "icon_continue",
                                  {0, -9.0f, 0}, 0.45f, 0, 0, code::kContinueOffer, true);
        if (auto* s = offer.GetComponent<SpriteRenderer>()) s->size = {4.6f, 2.3f};
        if (auto* col = offer.GetComponent<BoxCollider2D>()) col->size = Reach({4.6f, 2.3f}, 0.45f);
        Icon(slot::kLeaderboard, "leaderboard", "icon_leaderboard", {4.55f, 9.0f, 0}, 1, 1, 0.75f,
             code::kLeaderboard, true);
        c_.soundOn = c_.allIcons[slot::kSoundOn];
        c_.soundOff = c_.allIcons[slot::kSoundOff];

        SceneObject& dailyLb = Make("dailyLBIcon", nullptr, {1.3f, kPlayRowY, 0});
        const float lbSize = 1.1f / 0.92f;
        Sprite(dailyLb, "icon_leaderboard", {lbSize, lbSize}, WithAlpha(kIconDay, 0), order::kUi);
        Target(dailyLb, code::kLeaderboard, Reach({lbSize, lbSize}, 0.92f));
        SetScale(dailyLb, 0);
        c_.dailyLBIcon = &dailyLb;

        SceneObject& retry = Make("retryDailyButton", nullptr, {0, -9.0f, 0});
        Sprite(retry, "icon_retry_daily", {4.6f, 2.3f}, kRetryDay, order::kUi);
        // Shown at 0.45 after a daily challenge ends.
        Target(retry, code::kRetryDailyOffer, Reach({4.6f, 2.3f}, 0.45f));
        SetScale(retry, 0);
        c_.retryDailyButton = &retry;

        c_.allIcons[slot::kStore]->AddComponent<UIButton>();
        c_.openStoreButtons.push_back(c_.allIcons[slot::kStore]);
    }

    void BuildHome() {
        SceneObject& play = Make("playButton", nullptr, {0, 0.2f, 0});
        Sprite(play, "icon_play", {4, 4}, WithAlpha(kAccent, 0.75f), order::kUi + 2);
        Target(play, code::kPlay, {4, 4});
        SetScale(play, 0.7f);
        c_.playButton = &play;
        // The level board lies under the play button: an opaque disc keeps it from showing
        // through the translucent button and its cut-out triangle.
        SceneObject& backing = Make("backing", &play);
        auto disc = std::make_shared<Material>();
        disc->name = "disc";
        for (const char* corner : {"_TL", "_TR", "_BR", "_BL"}) disc->SetFloat(corner, 1);
        disc->SetFloat("_Invert", 0);
        disc->SetFloat("_Radius", 0.5f);
        Sprite(backing, "square", {4.7f, 4.7f}, kPanel, order::kUi + 1).sharedMaterial = disc;
        if (auto* fit = c_.level ? c_.level->GetComponent<BoardFit>() : nullptr) fit->playButton = &play;
        SceneObject& ring = Make("playRing", &play);
        Sprite(ring, "ring", {4.6f, 4.6f}, WithAlpha(kAccent, 0.5f), order::kUi + 1);
        c_.playRing = &ring;

        // Its fingertip swipes just under the home board's bottom row (the board's top row is
        // kept at y 2.6 and no board is more than six rows tall), clear of the daily board.
        SceneObject& hint = Make("swipeHint", nullptr, {-1.2f, -3.9f, 0});
        Sprite(hint, "hand", {1.2f, 1.5f}, WithAlpha(kWhite, 0), order::kUi + 3);
        c_.swipeHint = &hint;
    }

    void BuildChestAndCoins() {
        SceneObject& chest = Make("chest", nullptr, {2.27f, 3.78f, 1.66f});
        chest.transform.localEulerAngles = {0, 0, -5.6f};
        Sprite(chest, "chest", {1.6f, 1.35f}, kWhite, order::kUi);
        SceneObject& count = Make("chestText", &chest, {0, -0.05f, 0});
        c_.chestText = &Text(count, "0", 0.45f, WithAlpha(kWhite, 0.95f), order::kUiText, {1.4f, 0.6f});
        // Above the chest, on the background (below it, it would sit on the board's corner).
        SceneObject& caption = Make("chestText2", &chest, {0, 0.95f, 0});
        c_.chestText2 = &Text(caption, "coins", 0.35f, kScoreDay, order::kUiText, {2, 0.5f});
        c_.chest = &chest;
        c_.coinsParent = &Make("coinsParent", nullptr);
    }

    void BuildTip() {
        SceneObject& tip = Make("tip_1", nullptr, {0, 0.5f, 0});
        tip.AddComponent<SortingGroup>().sortingOrder = order::kTip;
        Sprite(tip, "panel", {8.4f, 3.4f}, kPanel, 0);
        SceneObject& text = Make("text", &tip, {0, 0.35f, 0});
        Text(text,
             "Tip\n<size=70%>Keep going through matching numbers:\neach one doubles again "
             "and scores a combo!",
             0.6f, kPanelText, 1, {8, 2.4f});
        SceneObject& arrow = Make("tipArrow", &tip, {0, -1.25f, 0});
        Sprite(arrow, "hand", {0.9f, 1.1f}, kAccent, 2);
        SetScale(tip, 0);
        c_.tip_1 = &tip;
    }

    void BuildHowToPlay() {
        SceneObject& panel = Make("howToPlayPanel", nullptr, {0, 0.6f, 0});
        panel.AddComponent<SortingGroup>().sortingOrder = order::kHowToPlay;
        auto& image = panel.AddComponent<UIImage>();
        image.sprite = "panel";
        image.size = {10.6f, 15};
        image.color = WithAlpha(kPanel, 0);
        // The panel swallows taps on what lies behind it, but leaves the settings row free
        // (the help icon closes it).
        Target(panel, code::kRayBlocker, {10.6f, 15});
        c_.rayBlockers.push_back(&panel);

        SceneObject& page1 = Make("howTo1", &panel, {0, 4.6f, 0});
        Text(page1,
             "How to play\n<size=70%>Draw a trail from a number through empty cells\nto the "
             "same number. Each match doubles what\nthe trail looks for next: 2, 4, 8 ...",
             0.6f, WithAlpha(kPanelText, 0), 2, {10, 3.2f});
        c_.howTo1 = &page1;
        // The panel itself stays see-through (0.9); this plate on it comes up with the texts,
        // so nothing of the board beneath shows through them.
        SceneObject& plateObject = Make("plate", &panel);
        auto& plate = Sprite(plateObject, "panel", {10.6f, 15}, WithAlpha(kPanel, 0), 0);
        auto& follower = plateObject.AddComponent<AlphaFollower>();
        follower.source = page1.GetComponent<TextLabel>();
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

        SceneObject& page2 = Make("howTo2", &panel, {0, -2.6f, 0});
        Text(page2,
             "<size=70%>When no trail is left to draw, the blocks travel\nyour trails and "
             "merge. Reach the target\nto light a star!",
             0.6f, WithAlpha(kPanelText, 0), 2, {10, 5});
        c_.howTo2 = &page2;
        // The game appends "\n<i>v...</i>\n\n(Privacy Policy)": six lines in all, centred, so
        // the link is the sixth line, 2.5 line heights below the text's centre.
        SceneObject& link = Make("privacyLink", &page2, {0, -2.5f * 0.6f, 0});
        Sprite(link, "square", {4.5f, 0.75f}, kClear, 3);
        Target(link, code::kPrivacy, Reach({4.5f, 0.75f}));
        c_.privacyLink = &link;

        panel.SetActive(false);
        c_.howToPlayPanel = &panel;
    }

    void BuildRatePopup() {
        SceneObject& p = Popup("ratePopup", order::kRatePopup, {8.6f, 7.4f});
        SceneObject& congrats = Make("rateText2", &p, {0, 2.4f, 0});
        c_.rateText2 = &Text(congrats, "Congrats!\nLevel 29 completed", 0.65f, kPanelText, 2,
                             {8, 1.6f});
        // Five line breaks come first, so "Thank you!" lands on the same line later on.
        SceneObject& text = Make("rateText", &p, {0, 1.6f, 0});
        c_.rateText = &Text(text, "\n\n\n\n\nEnjoying Merge Trails?", 0.55f, kPanelText, 2,
                            {8, 3.6f});
        PopupButton(p, "rateButton", {-1.95f, -2.3f}, {3.4f, 1.2f}, code::kRate, "Rate", kButton);
        PopupButton(p, "skipRatingButton", {1.95f, -2.3f}, {3.4f, 1.2f}, code::kSkipRating,
                    "Not now", kButtonQuiet);
        c_.ratePopup = &p;
    }

    void BuildContinuePopup() {
        SceneObject& p = Popup("popupContinue", order::kContinuePopup, {8.6f, 7.8f});
        SceneObject& title = Make("title", &p, {0, 2.9f, 0});
        Text(title, "Continue?\n<size=65%>Remove two tiles and play on", 0.7f, kPanelText, 2,
             {8, 1.6f});
        c_.continueChest = &ChestIn(p, "continueChest", {-2.3f, 0.6f}, c_.continueChestText);
        SceneObject& buy = PopupButton(p, "buyContinueButton", {1.7f, 0.6f}, {3.6f, 1.4f},
                                       code::kBuyContinue, "", kButton);
        SceneObject& price = Make("rewadCoinsText", &buy, {-0.35f, 0, 0});
        c_.rewadCoinsText = &Text(price, "3", 0.6f, kWhite, 5, {1, 0.8f});
        SceneObject& coin = Make("coinIcon", &buy, {0.45f, 0, 0});
        Sprite(coin, "coin", {0.6f, 0.6f}, kWhite, 5);
        PopupButton(p, "quickBuyButton", {-2.0f, -2.3f}, {3.4f, 1.0f}, code::kQuickBuyContinue,
                    "+20 coins", kButtonQuiet);
        OpenStoreButton(p, {2.0f, -2.3f}, 3);
        CloseButton(p, {3.7f, 3.3f}, code::kClosePopup);
        c_.popupContinue = &p;
    }

    void BuildRetryPopup() {
        SceneObject& p = Popup("retryDCPopup", order::kRetryPopup, {8.6f, 7.8f});
        SceneObject& title = Make("title", &p, {0, 2.9f, 0});
        Text(title, "Try again?\n<size=65%>Replay today's challenge", 0.7f, kPanelText, 2,
             {8, 1.6f});
        c_.dailyChest = &ChestIn(p, "dailyChest", {-2.3f, 0.6f}, c_.dcRetryChestText);
        SceneObject& pay = PopupButton(p, "payRetryButton", {1.7f, 0.6f}, {3.6f, 1.4f},
                                       code::kPayRetryDaily, "", kButton);
        SceneObject& price = Make("price", &pay, {-0.35f, 0, 0});
        Text(price, "8", 0.6f, kWhite, 5, {1, 0.8f});
        SceneObject& coin = Make("coinIcon", &pay, {0.45f, 0, 0});
        Sprite(coin, "coin", {0.6f, 0.6f}, kWhite, 5);
        PopupButton(p, "quickBuyButton", {-2.0f, -2.3f}, {3.4f, 1.0f}, code::kQuickBuyRetry,
                    "+50 coins", kButtonQuiet);
        OpenStoreButton(p, {2.0f, -2.3f}, 3);
        CloseButton(p, {3.7f, 3.3f}, code::kCloseRetryDaily);
        c_.retryDCPopup = &p;
    }

    void BuildBuyCoinsPopup() {
        SceneObject& p = Popup("popupBuyCoins", order::kBuyCoinsPopup, {8.8f, 9.4f});
        SceneObject& title = Make("title", &p, {0, 3.85f, 0});
        Text(title, "Coin store", 0.75f, kPanelText, 2, {8, 1});
        // Store coins fly to (0, 3.36) in world space: the balance sits there.
        SceneObject& balance = Make("storeChestText", &p, {0.35f, 2.86f, 0});
        c_.storeChestText = &Text(balance, "0", 0.65f, kPanelText, 2, {3, 0.9f});
        SceneObject& balanceCoin = Make("coinIcon", &p, {-0.75f, 2.86f, 0});
        Sprite(balanceCoin, "coin", {0.7f, 0.7f}, kWhite, 3);

        c_.purchaseButtons.assign(7, nullptr);
        SceneObject& reserved0 = Make("purchaseButton0", &p);
        c_.purchaseButtons[0] = &reserved0.AddComponent<UIButton>();
        reserved0.SetActive(false);

        SceneObject& gift = PopupButton(p, "giftButton", {0, -3.55f}, {3.4f, 0.9f},
                                        code::kStoreGift, "Free gift", kButtonQuiet);
        c_.purchaseButtons[1] = &gift.AddComponent<UIButton>();

        constexpr std::array<const char*, 4> kPackCaptions = {"+20", "+50", "+200", "+500"};
        constexpr std::array<Vec2, 4> kPackAt = {Vec2{-2.1f, 1.05f}, Vec2{2.1f, 1.05f},
                                                 Vec2{-2.1f, -1.35f}, Vec2{2.1f, -1.35f}};
        for (std::size_t n = 0; n < kPackAt.size(); ++n) {
            const float packCode = code::kStorePackFirst + 0.001f * static_cast<float>(n);
            SceneObject& pack = PopupButton(p, "coinPack" + std::to_string(n), kPackAt[n],
                                            {3.8f, 2.0f}, packCode, kPackCaptions[n], kButton);
            if (SceneObject* label = pack.FindChild("label")) label->transform.localPosition.x = 0.5f;
            SceneObject& coins = Make("coins", &pack, {-1.0f, 0, 0});
            Sprite(coins, "coin_stack", {1.1f, 1.1f}, kWhite, 5);
            c_.storeCoinPositions.push_back(&coins);
            c_.purchaseButtons[n + 2] = &pack.AddComponent<UIButton>();
        }

        SceneObject& reserved6 = Make("purchaseButton6", &p, {0, 0, code::kStoreReserved});
        c_.purchaseButtons[6] = &reserved6.AddComponent<UIButton>();
        reserved6.SetActive(false);

        CloseButton(p, {3.8f, 4.1f}, code::kClosePopup);
        c_.popupBuyCoins = &p;
    }

    // The device's own leaderboards: a dimmed view, a panel with the podium, the board's title,
    // a heading, ten rows (rank, score, day) and a line for a board without scores. Everything
    // on the panel hangs from its "top" so the game can fit the panel to the rows it shows.
    // The game fills it and gives it the theme's colours when it opens; these are the day's.
    void BuildLeaderboardScreen() {
        SceneObject& screen = Make("leaderboardScreen", nullptr);
        screen.AddComponent<SortingGroup>().sortingOrder = order::kLeaderboardScreen;
        screen.AddComponent<CanvasGroup>();
        c_.leaderboardScreen = &screen;

        SceneObject& backdrop = Make("backdrop", &screen);
        Sprite(backdrop, "background", {24, 30}, kDim, 0);
        Target(backdrop, code::kLeaderboardBackdrop, {24, 30});
        c_.leaderboardBackdrop = &backdrop;

        SceneObject& panel = Make("panel", &screen, {0, kLeaderboardPanelY, 0});
        Sprite(panel, "panel", kLeaderboardPanelSize, kPanel, 1);
        Target(panel, code::kLeaderboardPanel, kLeaderboardPanelSize);
        c_.leaderboardPanel = &panel;
        SceneObject& top = Make("top", &panel, {0, kLeaderboardPanelSize.y / 2, 0});

        SceneObject& icon = Make("icon", &top, {0, -1.0f, 0});
        Sprite(icon, "icon_leaderboard", {1.1f, 1.1f}, kAccent, 2);
        c_.leaderboardIcon = &icon;
        SceneObject& title = Make("title", &top, {0, -1.95f, 0});
        c_.leaderboardTitle = &Text(title, "Level reached", 0.8f, kPanelText, 2, {7.4f, 0.9f});
        // Under the title, while the device's scores stand in for the leaderboard server's.
        SceneObject& source = Make("sourceText", &top, {0, -2.56f, 0});
        Text(source, "showing this device's scores", 0.3f, WithAlpha(kPanelText, 0.62f), 3, {7.4f, 0.35f})
            .isBold = false;
        source.SetActive(false);

        // The columns: ranks centred, scores and days lined up on their right edges.
        const float left = -kLeaderboardRowWidth / 2;
        constexpr Vec2 kRankBox{1.1f, 0.6f}, kScoreBox{2.8f, 0.6f}, kDayBox{2.9f, 0.6f};
        const float rankX = left + 0.35f + kRankBox.x / 2;
        const float scoreX = left + 4.45f - kScoreBox.x / 2;
        const float dayX = -left - 0.35f - kDayBox.x / 2;
        const Color quiet = WithAlpha(kPanelText, 0.62f);

        SceneObject& heading = Make("heading", &top, {0, kLeaderboardHeadingY, 0});
        auto headingLabel = [&](const char* name, const char* text, float x,
                                Vec2 box) -> TextLabel& {
            SceneObject& o = Make(name, &heading, {x, 0, 0});
            TextLabel& label = Text(o, text, 0.36f, quiet, 3, box);
            label.align = TextAlign::Right;
            return label;
        };
        headingLabel("rank", "Rank", rankX, kRankBox).align = TextAlign::Center;
        c_.leaderboardScoreHeading = &headingLabel("score", "Level", scoreX, kScoreBox);
        headingLabel("date", "Date", dayX, kDayBox);
        SceneObject& rule = Make("rule", &heading, {0, -0.34f, 0});
        Sprite(rule, "square", {kLeaderboardRowWidth, 0.035f}, WithAlpha(kPanelText, 0.18f), 2);

        for (int i = 0; i < kLeaderboardRows; ++i) {
            const float y = kLeaderboardFirstRowY - kLeaderboardRowStep * static_cast<float>(i);
            SceneObject& row = Make("row" + std::to_string(i), &top, {0, y, 0});
            SceneObject& stripe = Make("stripe", &row);
            Sprite(stripe, "square", {kLeaderboardRowWidth, kLeaderboardRowStep - 0.08f},
                   WithAlpha(kPanelText, i % 2 == 0 ? 0.05f : 0), 2);
            SceneObject& rank = Make("rank", &row, {rankX, 0, 0});
            Text(rank, std::to_string(i + 1) + ".", 0.5f, quiet, 3, kRankBox);
            SceneObject& score = Make("score", &row, {scoreX, 0, 0});
            Text(score, "0", 0.55f, kPanelText, 3, kScoreBox).align = TextAlign::Right;
            SceneObject& date = Make("date", &row, {dayX, 0, 0});
            TextLabel& dayLabel = Text(date, "", 0.45f, quiet, 3, kDayBox);
            dayLabel.align = TextAlign::Right;
            dayLabel.isBold = false;
            c_.leaderboardRows.push_back(&row);
        }

        // In the middle of the smallest panel (a board without scores shows no heading).
        SceneObject& empty =
            Make("emptyText", &top, {0, kLeaderboardFirstRowY - 0.5f * kLeaderboardRowStep, 0});
        c_.leaderboardEmptyText =
            &Text(empty, "No scores yet\n<size=65%>Your best ones will show here", 0.65f,
                  WithAlpha(kPanelText, 0.75f), 3, {7.4f, 1.6f});
        empty.SetActive(false);

        SceneObject& close =
            Make("closeButton", &top, {kLeaderboardPanelSize.x / 2 - 0.75f, -0.75f, 0});
        Sprite(close, "icon_close", {0.9f, 0.9f}, kPanelText, 3);
        Target(close, code::kLeaderboardClose, Reach({1.2f, 1.2f}));
        c_.leaderboardCloseButton = &close;

        // Gold, silver and bronze for the first three places: dark enough on the day panel,
        // light enough on the night one.
        LeaderboardTheme& day = c_.leaderboardDayTheme;
        day.backdrop = kDim;
        day.panel = kPanel;
        day.text = kPanelText;
        day.quietText = quiet;
        day.stripe = WithAlpha(kPanelText, 0.05f);
        day.rule = WithAlpha(kPanelText, 0.18f);
        day.icon = kAccent;
        day.medals = {Color::FromBytes(0xB0, 0x7D, 0x0A), Color::FromBytes(0x6F, 0x7A, 0x86),
                      Color::FromBytes(0xA0, 0x58, 0x2A)};
        day.rank = quiet;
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

        screen.SetActive(false);
    }

    void BuildFinger() {
        // Root object: with the board at the world origin its local coordinates are the
        // board's. Level 0 swipes it along x from here to 1.9.
        SceneObject& finger = Make("finger", nullptr, {-1.5f, 0, 0});
        Sprite(finger, "hand", {1.2f, 1.5f}, WithAlpha(kWhite, 0), order::kFinger);
        // It points at cells: drawn where the level board is drawn.
        if (c_.level) finger.AddComponent<ViewTransform>().follow = c_.level->GetComponent<ViewTransform>();
        c_.finger = &finger;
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
