// What a thumb and an eye need on a phone 390 CSS pixels wide: cells big enough to hit and
// digits big enough to read where the board's width allows, the cell a finger picks is the
// cell drawn under it, every button takes a fingertip, and nothing is drawn over anything.
// Sizes are measured in CSS pixels of a 390 x 844 phone (the page fits the 9:16 picture to its
// width: 34.7 pixels a unit); overlaps on the rendered picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/view_transform.h"
#include "render/cairo/cairo_painter.h"
#include "render/scene_renderer.h"
#include "scene/addresses.h"
#include "scene/board_view.h"
#include "bootstrap/game.h"
#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "platform/utc_time.h"
#include "tests/support/harness.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

constexpr int kPhoneWidth = 390;
constexpr int kPhoneHeight = 844;
constexpr float kThumb = 44.0f;  // CSS pixels

// The levels of a document, each as its own text (header and rows).
std::vector<std::string> LevelsOf(std::string_view doc) {
    std::vector<std::string> levels;
    std::size_t at = 0;
    while (at < doc.size()) {
        std::size_t end = doc.find('\n', at);
        if (end == std::string_view::npos) end = doc.size();
        const std::string_view line = doc.substr(at, end - at);
        if (line.find('#') != std::string_view::npos) levels.emplace_back();
        if (!levels.empty()) levels.back() += std::string(line) + "\n";
        at = end + 1;
    }
    for (std::string& level : levels) level += "\n";
    return levels;
}

struct PixelBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
    bool IsEmpty() const { return right < left; }
    int Width() const { return IsEmpty() ? 0 : right - left + 1; }
    int Height() const { return IsEmpty() ? 0 : bottom - top + 1; }
    bool Meets(const PixelBox& o) const {
        return !IsEmpty() && !o.IsEmpty() && left <= o.right && o.left <= right && top <= o.bottom &&
               o.top <= bottom;
    }
    void Add(int x, int y) {
        if (IsEmpty()) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
};
std::ostream& operator<<(std::ostream& out, const PixelBox& b) {
    return out << "[" << b.left << "," << b.top << " .. " << b.right << "," << b.bottom << "]";
}

// One phone: a fresh engine and game for each board looked at (a game's scene stays in its
// engine).
struct Rig : Harness {
    std::unique_ptr<Game> game;
    void Load(std::string levels = std::string(ShippedLevelDocument())) {
        GameOptions options;
        options.levelDocument = std::move(levels);
        options.dailyDocument = std::string(ShippedDailyDocument());
        game = std::make_unique<Game>(engine, options);
    }
    MainScript& Main() { return game->Main(); }
    Cell* At(int index) { return Main().allBlocks.at(static_cast<std::size_t>(index)); }
};

class Layout_ : public ::testing::Test {
protected:
    // A new phone with these stored values, the game loaded.
    Rig& New(std::initializer_list<std::pair<const char*, int>> stored,
             std::string levels = std::string(ShippedLevelDocument())) {
        rig = std::make_unique<Rig>();
        for (const auto& [key, value] : stored) rig->prefs.SetInt(key, value);
        rig->Load(std::move(levels));
        return *rig;
    }
    MainScript& Main() { return rig->Main(); }
    Cell* At(int i) { return rig->At(i); }

    // The camera of a 390 x 844 phone, in CSS pixels.
    Camera Phone() const {
        Camera camera = rig->engine.MainCamera();
        camera.SetScreenSize(kPhoneWidth, kPhoneHeight);
        return camera;
    }
    // An object's local units to the phone's CSS pixels, as drawn.
    Affine2 ToCss(const SceneObject& o) const { return LocalToPixels(Phone(), o); }
    float PixelsPerUnit() const { return Phone().PixelsPerUnit(); }

    // The drawn side of a cell's square, in CSS pixels.
    float CellPixels(const SceneObject& cell) const {
        const auto* fill = cell.GetComponent<SpriteRenderer>();
        return std::fabs(ToCss(cell).a) * (fill ? fill->size.x : 1);
    }

    // Plays level number `lvl` of `levels` (the shipped document): home, then the play button.
    void PlayLevel(int lvl, std::string levels = std::string(ShippedLevelDocument())) {
        New({{"update", 8}, {"rated", 1}, {"lvl", lvl}}, std::move(levels));
        rig->RunSeconds(1.5);
        if (rig->game->Levels().tipActive) {  // level 4's tip: a touch takes it away
            rig->Tap({0, -20});
            rig->RunSeconds(0.5);
        }
        TapObject(*Main().scene.playButton);
        rig->RunSeconds(2.0);
        ASSERT_EQ(Main().gameScreen, GameScreen::AtPlay);
    }
    // Home on level `lvl`, settled.
    void Home(int lvl) {
        New({{"update", 8}, {"rated", 1}, {"lvl", lvl}, {"coins", 37}});
        rig->RunSeconds(1.5);
    }
    // The daily challenge `day` days after the harness's date, `seconds` after its tap.
    void PlayDaily(int day, double seconds = 2.0) {
        New({{"update", 8}, {"rated", 1}, {"lvl", 12}});
        rig->clock.SetUtcMillis(ParseIsoUtc("2026-12-22T08:00:00Z").value_or(0) + 86'400'000LL * day);
        rig->RunSeconds(1.5);
        rig->Tap(Harness::DrawnAt(*Main().scene.dailyChallengeObject));
        rig->RunSeconds(seconds);
        ASSERT_TRUE(Main().onDailyChallenge);
    }
    void TapObject(const SceneObject& o) { rig->Tap(Harness::DrawnAt(o)); }

    std::vector<unsigned char> Draw() {
        RenderScene(rig->engine, canvas.GetPainter(), kPhoneWidth, kPhoneHeight);
        return {canvas.Pixels(), canvas.Pixels() + static_cast<std::size_t>(canvas.Stride()) * kPhoneHeight};
    }
    // Where two pictures differ, and how many pixels differ inside `area` (shrunk by `inset`).
    PixelBox Changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                     const PixelBox* area = nullptr, int inset = 0, int* inside = nullptr) const {
        PixelBox box;
        for (int y = 0; y < kPhoneHeight; ++y) {
            for (int x = 0; x < kPhoneWidth; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * canvas.Stride() + 4u * x;
                int d = 0;
                for (int ch = 0; ch < 3; ++ch) d += std::abs(int(a[at + ch]) - int(b[at + ch]));
                if (d <= 24) continue;
                box.Add(x, y);
                if (area && inside && x >= area->left + inset && x <= area->right - inset &&
                    y >= area->top + inset && y <= area->bottom - inset) {
                    ++*inside;
                }
            }
        }
        return box;
    }
    // The pixels an element paints on the phone's picture (drawn once with it, once without).
    PixelBox BoundsOf(bool& enabled) {
        const std::vector<unsigned char> with = Draw();
        enabled = false;
        const std::vector<unsigned char> without = Draw();
        enabled = true;
        return Changed(with, without);
    }
    PixelBox BoundsOfObject(SceneObject& o) {
        const bool wasActive = o.ActiveSelf();
        const std::vector<unsigned char> with = Draw();
        o.SetActive(false);
        const std::vector<unsigned char> without = Draw();
        o.SetActive(wasActive);
        return Changed(with, without);
    }
    // How many pixels of `o` show inside `area`.
    int ShowingIn(SceneObject& o, const PixelBox& area) {
        const std::vector<unsigned char> with = Draw();
        const bool wasActive = o.ActiveSelf();
        o.SetActive(false);
        const std::vector<unsigned char> without = Draw();
        o.SetActive(wasActive);
        int inside = 0;
        Changed(with, without, &area, 3, &inside);
        return inside;
    }
    // The drawn bounds of the board's playable cells, in CSS pixels.
    PixelBox BoardBox() const {
        PixelBox box;
        for (Cell* cell : rig->Main().allBlocks) {
            const Affine2 m = ToCss(*cell);
            for (Vec2 corner : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, 0.5f}}) {
                const Vec2 p = m.Apply(corner);
                box.Add(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
            }
        }
        return box;
    }
    float CssY(float worldY) const { return Phone().WorldToScreen({0, worldY}).y; }

    std::unique_ptr<Rig> rig;
    CairoCanvas canvas{kPhoneWidth, kPhoneHeight};
};

// ---- Cells big enough for a thumb ----

// A board fills the band between the score and the buttons; its cells reach 44 pixels unless
// the board is too wide for that, and then it spans the band's width.
void ExpectFitted(const std::string& what, float cellPx, const PixelBox& board, float bandTop, float bandBottom,
                  float bandWidth) {
    EXPECT_TRUE(cellPx + 1e-3f >= kThumb || board.Width() >= 0.95f * bandWidth)
        << what << ": cells of " << cellPx << " px on a board " << board.Width() << " px wide";
    EXPECT_GE(board.top, bandTop - 1) << what << ": the board reaches up to the score";
    EXPECT_LE(board.bottom, bandBottom + 1) << what << ": the board reaches down to the buttons";
    EXPECT_GE(board.left, 0) << what;
    EXPECT_LE(board.right, kPhoneWidth) << what;
}

TEST_F(Layout_, EveryShippedLevelBoardIsBigEnoughForAThumb) {
    const int count = static_cast<int>(LevelsOf(ShippedLevelDocument()).size());
    ASSERT_GT(count, 60);
    int thumbSized = 0;
    for (int lvl = 0; lvl < count; ++lvl) {
        PlayLevel(lvl);
        const float cellPx = CellPixels(*At(0));
        thumbSized += cellPx >= kThumb ? 1 : 0;
        ExpectFitted("level " + std::to_string(lvl), cellPx, BoardBox(), CssY(3.24f), CssY(-5.96f),
                     2 * board_view::kBandHalfWidth * PixelsPerUnit());
    }
    // Boards up to eight columns wide reach a thumb's size; only the widest stay below it.
    EXPECT_GT(thumbSized, count / 2);
}

TEST_F(Layout_, EveryDailyBoardAtFullSizeIsBigEnoughForAThumb) {
    for (int day = 0; day < 10; ++day) {
        PlayDaily(day);
        const float cellPx = CellPixels(*At(0));
        ExpectFitted("daily day " + std::to_string(day), cellPx, BoardBox(), CssY(3.24f), CssY(-5.96f),
                     2 * board_view::kBandHalfWidth * PixelsPerUnit());
    }
}

// Digits of 16 pixels where cells reach 44; the longest number stays inside its cell.
TEST_F(Layout_, NumbersReadAtAThumbsSizeAndTheLongestFitsItsCell) {
    // The first level whose board is ten cells wide.
    int wide = -1;
    const auto levels = LevelsOf(ShippedLevelDocument());
    for (std::size_t i = 11; i < levels.size() && wide < 0; ++i) {
        const std::string& text = levels[i];
        const std::size_t rowStart = text.find('\n') + 1;
        const std::string row = text.substr(rowStart, text.find('\n', rowStart) - rowStart);
        if (std::count(row.begin(), row.end(), ' ') == 10) wide = static_cast<int>(i);
    }
    ASSERT_GE(wide, 0);
    struct Case {
        std::string what;
        int lvl;  // -1: the daily board
    };
    for (const Case& c : {Case{"level 12 (5 x 6)", 12}, Case{"a ten-column level", wide}, Case{"the daily board", -1}}) {
        if (c.lvl < 0) {
            PlayDaily(0);
        } else {
            PlayLevel(c.lvl);
        }
        Cell* cell = At(0);
        const float cellPx = CellPixels(*cell);
        TextLabel* label = BlockOf(cell).numText;
        ASSERT_NE(label, nullptr);
        const Vec2 centre = ToCss(*cell).Apply({0, 0});
        for (int number : {16, 2048}) {
            BlockOf(cell).SetNumber(number);
            rig->Step();
            const PixelBox digits = BoundsOf(label->enabled);
            ASSERT_FALSE(digits.IsEmpty()) << c.what;
            if (number == 16 && cellPx >= kThumb) {
                EXPECT_GE(digits.Height(), 16) << c.what << ": digits of " << digits.Height() << " px in cells of "
                                               << cellPx << " px";
            }
            // Inside the cell's square, whatever its size.
            EXPECT_GE(digits.left, centre.x - cellPx / 2) << c.what << " " << number << " " << digits;
            EXPECT_LE(digits.right, centre.x + cellPx / 2) << c.what << " " << number << " " << digits;
        }
    }
}

// ---- The cell picked is the cell drawn ----

TEST_F(Layout_, TheCellAFingerPicksIsTheCellDrawnUnderIt) {
    auto expectPicked = [&](const std::string& what) {
        ASSERT_FALSE(Main().allBlocks.empty()) << what;
        for (Cell* cell : Main().allBlocks) {
            const Affine2 m = DrawnMatrixOf(*cell);
            // The centre, and near each edge of the drawn square (0.93 of the cell's pitch).
            for (Vec2 local : {Vec2{0, 0}, Vec2{0.42f, 0}, Vec2{-0.42f, 0}, Vec2{0, 0.42f}, Vec2{0, -0.42f},
                               Vec2{0.42f, 0.42f}}) {
                const auto hit = rig->engine.Physics().Pick(m.Apply(local));
                ASSERT_TRUE(hit.has_value()) << what << ": nothing under " << cell->name;
                EXPECT_EQ(&hit->Object(), cell) << what << ": a touch at " << local.x << ", " << local.y
                                                << " of a cell picks " << hit->Object().name;
            }
        }
    };
    PlayLevel(12);
    ASSERT_GT(ViewTransformOf(*At(0))->scale, 1.2f) << "the board is drawn enlarged";
    expectPicked("level 12");
    // While the daily board grows, picking follows it frame by frame.
    PlayDaily(3, 0.35);
    // (The play button still shrinks over the middle of the board: it is drawn on top there,
    // and picked there. Out of the way, the cells beneath are looked at.)
    Main().scene.playButton->SetActive(false);
    const float growing = ViewTransformOf(*Main().scene.dcLevel)->Matrix().a;
    expectPicked("the daily board growing");
    rig->RunSeconds(1.0);
    EXPECT_GT(ViewTransformOf(*Main().scene.dcLevel)->Matrix().a, growing + 0.05f);
    expectPicked("the daily board");
}

TEST_F(Layout_, APathDrawnNearTheCellsEdgesTakesTheCellsDrawn) {
    // 2 0 0 2 / 0 0 0 ---: the path 2 -> 0 -> 0 -> 2 along the top row, touched near the
    // drawn cells' corners (never at a cell's world position).
    PlayLevel(1, TestLevelDocument());
    const std::vector<Vec2> corners = {{-0.4f, 0.4f}, {0.4f, -0.4f}, {-0.4f, -0.4f}, {0.4f, 0.4f}};
    auto near = [&](int i) { return DrawnMatrixOf(*At(i)).Apply(corners[static_cast<std::size_t>(i) % 4]); };
    Main().isLegalMove = true;
    rig->TouchDown(near(0));
    for (int i : {1, 2, 3}) rig->TouchMove(near(i));
    ASSERT_EQ(Main().livePath.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Main().livePath[static_cast<std::size_t>(i)], At(i));
    rig->TouchUp();
    EXPECT_EQ(Main().completedPaths.size(), 1u);
}

// ---- Buttons take a fingertip ----

TEST_F(Layout_, EveryButtonTakesTouchesOverAFingertip) {
    auto check = [&](const std::string& screen) {
        std::ostringstream small;
        int measured = 0;
        for (SceneObject* o : rig->engine.Objects()) {
            if (!o->ActiveInHierarchy()) continue;
            const auto* collider = o->GetComponent<BoxCollider2D>();
            if (!collider || !collider->enabled) continue;
            const float code = o->transform.localPosition.z;
            // Cells (the board's own size rule), blockers, backdrops and panels that swallow
            // or close on a tap anywhere.
            if (code == target_code::kCell || code == target_code::kRayBlocker ||
                code == target_code::kLeaderboardBackdrop || code == target_code::kLeaderboardPanel) {
                continue;
            }
            const Affine2 m = ToCss(*o);
            const float w = std::hypot(m.a, m.b) * collider->size.x, h = std::hypot(m.c, m.d) * collider->size.y;
            if (w < 1 || h < 1) continue;  // scaled away on this screen
            ++measured;
            if (w + 1e-3f < kThumb || h + 1e-3f < kThumb) small << "\n  " << o->name << ": " << w << " x " << h;
        }
        EXPECT_GT(measured, 0) << screen;
        EXPECT_TRUE(small.str().empty()) << screen << ": smaller than " << kThumb << " x " << kThumb << ":"
                                         << small.str();
    };
    Home(16);
    check("home");
    TapObject(*Main().scene.playButton);
    rig->RunSeconds(3.0);
    check("play");
    Main().YouLost();
    rig->RunSeconds(1.0);
    check("lost");
    for (SceneObject* popup : {Main().scene.popupContinue, Main().scene.retryDCPopup, Main().scene.popupBuyCoins,
                               Main().scene.ratePopup}) {
        popup->transform.localScale = {1, 1, 1};
        rig->Step();
        check(popup->name);
        popup->transform.localScale = {0, 0, 0};
    }
    // The daily challenge's own buttons at the sizes they are shown at.
    Main().scene.dailyLBIcon->transform.localScale = {0.92f, 0.92f, 0.92f};
    Main().scene.retryDailyButton->transform.localScale = {0.45f, 0.45f, 0.45f};
    rig->Step();
    check("daily play");
    // The help panel's privacy link and the leaderboard screen's close.
    Home(12);
    TapObject(*Main().scene.allIcons.at(icon_slot::kHelp));
    rig->RunSeconds(1.0);
    check("help");
    Home(12);
    TapObject(*Main().scene.allIcons.at(icon_slot::kLeaderboard));
    rig->RunSeconds(1.0);
    ASSERT_TRUE(Main().scene.leaderboardScreen->ActiveInHierarchy());
    check("leaderboard");
}

// ---- Nothing on top of anything ----

TEST_F(Layout_, HomeTheCaptionTheChestAndThePlayButtonStayOffTheBoard) {
    for (int lvl : {4, 12, 16, 30}) {
        Home(lvl);
        if (lvl == 4) {  // level 4's tip comes first; a touch takes it away
            rig->Tap({0, -20});
            rig->RunSeconds(1.0);
        }
        const std::string what = "level " + std::to_string(lvl);
        const PixelBox board = BoundsOfObject(*Main().scene.level);
        ASSERT_FALSE(board.IsEmpty()) << what;
        EXPECT_FALSE(BoundsOf(Main().scene.highScoreText->enabled).Meets(board))
            << what << ": the level caption touches the board";
        EXPECT_FALSE(BoundsOfObject(*Main().scene.chest).Meets(board)) << what << ": the chest sits on the board";
        // Inside the play button's ring nothing of the board shows.
        const SceneObject& play = *Main().scene.playButton;
        const Vec2 centre = ToCss(play).Apply({0, 0});
        const float radius = 0.5f * 4.6f * 0.7f * PixelsPerUnit() - 2;
        const std::vector<unsigned char> with = Draw();
        Main().scene.level->SetActive(false);
        const std::vector<unsigned char> without = Draw();
        Main().scene.level->SetActive(true);
        int showing = 0;
        for (int y = 0; y < kPhoneHeight; ++y) {
            for (int x = 0; x < kPhoneWidth; ++x) {
                if (std::hypot(x - centre.x, y - centre.y) > radius) continue;
                const std::size_t at = static_cast<std::size_t>(y) * canvas.Stride() + 4u * x;
                int d = 0;
                for (int ch = 0; ch < 3; ++ch) d += std::abs(int(with[at + ch]) - int(without[at + ch]));
                showing += d > 6 ? 1 : 0;
            }
        }
        EXPECT_EQ(showing, 0) << what << ": the board shows through the play button";
        // The swipe hint's hand, over one loop of its swipe, keeps off the board and the daily
        // board's frame.
        // (Pixel by pixel: the tilted daily board's box is much larger than the board.)
        auto& hand = *Main().scene.swipeHint->GetComponent<SpriteRenderer>();
        SceneObject* frame = Main().scene.dailyChallengeObject->FindChild("frame");
        ASSERT_NE(frame, nullptr);
        auto pixelsOf = [&](auto hide, auto show) {
            const std::vector<unsigned char> with = Draw();
            hide();
            const std::vector<unsigned char> without = Draw();
            show();
            std::vector<bool> mask(static_cast<std::size_t>(kPhoneWidth) * kPhoneHeight);
            for (int y = 0; y < kPhoneHeight; ++y) {
                for (int x = 0; x < kPhoneWidth; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y) * canvas.Stride() + 4u * x;
                    int d = 0;
                    for (int ch = 0; ch < 3; ++ch) d += std::abs(int(with[at + ch]) - int(without[at + ch]));
                    mask[static_cast<std::size_t>(y) * kPhoneWidth + x] = d > 24;
                }
            }
            return mask;
        };
        auto objectPixels = [&](SceneObject& o) {
            return pixelsOf([&] { o.SetActive(false); }, [&] { o.SetActive(true); });
        };
        auto shared = [](const std::vector<bool>& a, const std::vector<bool>& b) {
            int n = 0;
            for (std::size_t i = 0; i < a.size(); ++i) n += a[i] && b[i] ? 1 : 0;
            return n;
        };
        const std::vector<bool> boardPixels = objectPixels(*Main().scene.level);
        const std::vector<bool> dailyPixels = objectPixels(*frame);
        int seen = 0;
        for (int step = 0; step < 8; ++step, rig->RunSeconds(0.4)) {
            const std::vector<bool> handPixels =
                pixelsOf([&] { hand.enabled = false; }, [&] { hand.enabled = true; });
            if (std::none_of(handPixels.begin(), handPixels.end(), [](bool b) { return b; })) continue;
            ++seen;
            EXPECT_EQ(shared(handPixels, boardPixels), 0) << what << ": the swipe hint is drawn on the board";
            EXPECT_EQ(shared(handPixels, dailyPixels), 0) << what << ": the swipe hint is drawn on the daily board";
        }
        EXPECT_GT(seen, 2) << what;
    }
}

TEST_F(Layout_, GameOverTheMessageStaysOffTheCaptionAndTheBar) {
    Home(12);
    TapObject(*Main().scene.playButton);
    rig->RunSeconds(3.0);
    auto* message = Main().scene.gameOverText->GetComponent<TextLabel>();
    message->SetText("Game Over!\n<size=70%>No moves left");
    Main().YouLost();
    rig->RunSeconds(1.0);
    // The texts the game shows there: the loss (as it stands), a daily end, the tile choice.
    const std::string daily = (Main().congratTexts.empty() ? std::string("Well done!") : Main().congratTexts.front()) +
                              "\n<size=70%>New level in 23.5 hours";
    for (const std::string& text : {message->Text(), daily, std::string("<size=80%>Select two numbers \n to remove")}) {
        message->SetText(text);
        rig->Step();
        const PixelBox box = BoundsOf(message->enabled);
        ASSERT_FALSE(box.IsEmpty()) << text;
        EXPECT_FALSE(box.Meets(BoundsOf(Main().scene.highScoreText->enabled))) << text << ": on the caption";
        EXPECT_FALSE(box.Meets(BoundsOf(Main().scene.progressBar->enabled))) << text << ": on the bar";
    }
}

TEST_F(Layout_, TheFloatingPointsAndCaptionsLandBesideTheScore) {
    PlayLevel(12);
    TextLabel& score = *Main().scene.scoreText;
    score.color.a = 1;
    // Scores of one to six digits, the labels put where the turn puts them.
    for (const std::string digits : {"4", "120", "1280", "204800"}) {
        score.SetText(digits);
        score.ForceLayout();
        const float c = static_cast<float>(score.CharacterCount());
        SceneObject& points = rig->engine.Instantiate(*Main().scene.floatingScore, &score.Object());
        points.transform.localPosition = {0.25f * c + 0.5f, 0, 0};
        points.GetComponent<TextLabel>()->SetText("+1024");
        SceneObject& combo = rig->engine.Instantiate(*Main().scene.floatingComboScore, &score.Object());
        combo.transform.localPosition = {-0.125f * c - 1.7f, -0.15f, 0};
        combo.GetComponent<TextLabel>()->SetText("Amazing\n+15!");
        rig->Step();
        const PixelBox scoreBox = BoundsOf(score.enabled);
        const PixelBox board = BoardBox();
        // Over their drift and fade.
        for (int frame = 0; frame < 40; frame += 8) {
            const PixelBox p = BoundsOf(points.GetComponent<TextLabel>()->enabled);
            const PixelBox k = BoundsOf(combo.GetComponent<TextLabel>()->enabled);
            EXPECT_FALSE(p.Meets(scoreBox)) << digits << ": the points land on the score " << p << " " << scoreBox;
            EXPECT_FALSE(k.Meets(scoreBox)) << digits << ": the caption lands on the score " << k << " " << scoreBox;
            if (!p.IsEmpty()) {
                EXPECT_LT(p.bottom, board.top) << digits << ": the points reach the board";
            }
            if (!k.IsEmpty()) {
                EXPECT_LT(k.bottom, board.top) << digits << ": the caption reaches the board";
            }
            rig->Step(8);
        }
        rig->RunSeconds(1.0);  // gone
    }
}

TEST_F(Layout_, TheHelpPanelAndTheTipHideTheBoardUnderTheirTexts) {
    Home(12);
    TapObject(*Main().scene.allIcons.at(icon_slot::kHelp));
    rig->RunSeconds(1.0);
    ASSERT_TRUE(Main().isHowToPlay);
    const PixelBox panel = BoundsOfObject(*Main().scene.howToPlayPanel);
    EXPECT_EQ(ShowingIn(*Main().scene.level, panel), 0) << "the board shows through the help panel " << panel;

    // Level 4's tip comes up over the board.
    Home(4);
    ASSERT_TRUE(rig->game->Levels().tipActive);
    // The panel's own box (its soft shadow below it lets through what it shades).
    const auto* tipPanel = Main().scene.tip_1->GetComponent<SpriteRenderer>();
    PixelBox tip;
    for (Vec2 corner : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, 0.5f}}) {
        const Vec2 p = ToCss(*Main().scene.tip_1).Apply({corner.x * tipPanel->size.x, corner.y * tipPanel->size.y});
        tip.Add(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    EXPECT_EQ(ShowingIn(*Main().scene.level, tip), 0) << "the board shows through the tip " << tip;
}

TEST_F(Layout_, APopupDimsATallPhoneFromEdgeToEdge) {
    Home(12);
    // 390 x 844 shows the 9:16 picture 693 pixels tall: bars above and below.
    auto brightness = [&](int y) {
        Draw();
        const Color c = canvas.PixelAt(kPhoneWidth / 2, y);
        return c.r + c.g + c.b;
    };
    const int top = 10, bottom = kPhoneHeight - 10, picture = 90;
    const float brightTop = brightness(top), brightBottom = brightness(bottom), brightPicture = brightness(picture);
    Main().scene.popupBuyCoins->transform.localScale = {1, 1, 1};
    rig->Step();
    const float dimTop = brightness(top), dimBottom = brightness(bottom), dimPicture = brightness(picture);
    ASSERT_LT(dimPicture, brightPicture * 0.8f);
    EXPECT_LT(dimTop, brightTop * 0.8f) << "the bar above the picture stays bright";
    EXPECT_LT(dimBottom, brightBottom * 0.8f) << "the bar below the picture stays bright";
    // The bars dim as the picture does.
    EXPECT_NEAR(dimTop / brightTop, dimPicture / brightPicture, 0.15f);
}

}  // namespace
}  // namespace mt::testing
