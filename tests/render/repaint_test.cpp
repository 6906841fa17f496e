// Painting only what changed: a frame's fingerprint follows every visible change of the scene,
// a still screen paints nothing frame after frame, and anything that moves paints again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/cairo/cairo_painter.h"
#include "render/repaint.h"
#include "render/scene_renderer.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

// Counts the commands that reach the target. Text measures 0.5 em per byte.
class CountingPainter final : public Painter {
public:
    int commands = 0;

    void Save() override { stack_.push_back(transform_); }
    void Restore() override {
        if (stack_.empty()) return;
        transform_ = stack_.back();
        stack_.pop_back();
    }
    void SetTransform(const Affine2& m) override {
        ++commands;
        transform_ = m;
    }
    Affine2 GetTransform() const override { return transform_; }
    void SetGlobalAlpha(float a) override { alpha_ = a; }
    float GlobalAlpha() const override { return alpha_; }
    void BeginPath() override { ++commands; }
    void MoveTo(Vec2) override { ++commands; }
    void LineTo(Vec2) override { ++commands; }
    void CubicTo(Vec2, Vec2, Vec2) override { ++commands; }
    void Arc(Vec2, float, float, float, bool) override { ++commands; }
    void ClosePath() override { ++commands; }
    void Fill(Color, FillRule) override { ++commands; }
    void FillLinearGradient(Vec2, Color, Vec2, Color) override { ++commands; }
    void Stroke(Color, const StrokeStyle&) override { ++commands; }
    void Clip(FillRule) override { ++commands; }
    void Clear(Color) override { ++commands; }
    void BeginLayer(float) override { ++commands; }
    void EndLayer() override { ++commands; }
    void DrawPicture(std::uint64_t, const Box&, float, const PictureSource&) override { ++commands; }
    TextMetrics MeasureText(std::string_view text, const FontStyle& font) override {
        return {0.5f * font.size * static_cast<float>(text.size()), 0.8f * font.size, 0.2f * font.size};
    }
    void FillText(std::string_view, Vec2, const FontStyle&, Color) override { ++commands; }

private:
    Affine2 transform_;
    float alpha_ = 1;
    std::vector<Affine2> stack_;
};

// Paints each frame twice through Cairo, whole and with only its changed boxes, and tells how
// many pixels differ between the two pictures by more than the shade a shape cut by a box's edge
// may take on under the clip (antialiasing: Cairo's is up to 2 levels in a channel). A box left
// unpainted or painted twice differs by far more, over a whole piece.
constexpr int kClipShade = 2;

bool IsApart(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(x - y) > kClipShade) return true;
    }
    return false;
}

class TwoCanvases {
public:
    TwoCanvases(int w, int h) : w_(w), h_(h), whole_(w, h), boxed_(w, h) {}

    long long Frame(const Engine& engine) {
        RenderScene(engine, whole_.GetPainter(), w_, h_);
        repainter.Render(engine, boxed_.GetPainter(), w_, h_);
        const unsigned char* a = whole_.Pixels();
        const unsigned char* b = boxed_.Pixels();
        long long differ = 0;
        for (int y = 0; y < h_; ++y) {
            const auto* ra = reinterpret_cast<const std::uint32_t*>(a + static_cast<std::ptrdiff_t>(y) * whole_.Stride());
            const auto* rb = reinterpret_cast<const std::uint32_t*>(b + static_cast<std::ptrdiff_t>(y) * boxed_.Stride());
            if (std::memcmp(ra, rb, static_cast<std::size_t>(w_) * 4) == 0) continue;
            for (int x = 0; x < w_; ++x) differ += IsApart(ra[x], rb[x]) ? 1 : 0;
        }
        return differ;
    }

    Repainter repainter;

private:
    int w_, h_;
    CairoCanvas whole_, boxed_;
};

// ---- The fingerprint follows every visible change ----

class Fingerprint : public EngineFixture {
protected:
    void SetUp() override {
        engine.MainCamera().orthographicSize = 10;
        SceneObject& a = engine.CreateObject("a");
        sprite = &a.AddComponent<SpriteRenderer>();
        sprite->sprite = "background";
        sprite->size = {2, 2};
        sprite->color = Color(1, 0, 0, 1);
        SceneObject& b = engine.CreateObject("b");
        b.transform.localPosition = {0.5f, 0, 0};
        other = &b.AddComponent<SpriteRenderer>();
        other->sprite = "background";
        other->size = {2, 2};
        other->color = Color(0, 0, 1, 1);
        other->sortingOrder = 1;
        SceneObject& t = engine.CreateObject("label");
        label = &t.AddComponent<TextLabel>();
        label->boxSize = {4, 1};
        label->fontSize = 1;
        label->SetText("12");
        group = &t.AddComponent<CanvasGroup>();
        Step();  // text is laid out in the frame's layout step
    }
    std::uint64_t Of(int w = 540, int h = 960) { return FrameFingerprint(engine, measurer, w, h); }

    CountingPainter measurer;
    SpriteRenderer* sprite = nullptr;
    SpriteRenderer* other = nullptr;
    TextLabel* label = nullptr;
    CanvasGroup* group = nullptr;
};

TEST_F(Fingerprint, StaysWhileNothingChangesAndPaintsNothing) {
    const std::uint64_t first = Of();
    Step(5);
    EXPECT_EQ(Of(), first);
    EXPECT_EQ(measurer.commands, 0) << "the fingerprint's walk draws nothing on the painter it measures with";
}

TEST_F(Fingerprint, ChangesWithEveryVisibleChange) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a move far smaller than a pixel", [&] { sprite->Object().transform.localPosition.x += 1e-4f; }},
        {"a rotation", [&] { sprite->Object().transform.localEulerAngles.z += 1; }},
        {"a scale", [&] { sprite->Object().transform.localScale.y = 0.9f; }},
        {"a colour", [&] { sprite->color.g = 0.01f; }},
        {"an alpha", [&] { sprite->color.a = 0.99f; }},
        {"a sprite name", [&] { sprite->sprite = "coin"; }},
        {"a size", [&] { sprite->size.x = 2.01f; }},
        {"a material's number", [&] { sprite->MaterialInstance().SetFloat("_radius", 0.1f); }},
        {"the sorting order", [&] { other->sortingOrder = -1; }},
        {"disabled", [&] { sprite->enabled = false; }},
        {"inactive", [&] { other->Object().SetActive(false); }},
        {"a text", [&] { label->SetText("13"); }},
        {"a text colour", [&] { label->color.r = 0.5f; }},
        {"a group alpha", [&] { group->alpha = 0.5f; }},
        {"a new object", [&] {
             auto& s = engine.CreateObject("new").AddComponent<SpriteRenderer>();
             s.sprite = "coin";
         }},
        {"a destroyed object", [&] {
             engine.Destroy(&label->Object());
         }},
        {"the camera", [&] { engine.MainCamera().position.x += 0.01f; }},
        {"the camera's background", [&] { engine.MainCamera().backgroundColor.b = 0.3f; }},
    };
    // One after another, each on top of the ones before.
    for (const Case& c : cases) {
        const std::uint64_t before = Of();
        c.change();
        Step();
        EXPECT_NE(Of(), before) << c.what;
    }
    // Art parked wholly off the picture is not drawn, whatever it does there.
    sprite->enabled = true;
    sprite->Object().transform.localPosition = {30, 0, 0};
    Step();
    const std::uint64_t parked = Of();
    sprite->Object().transform.localEulerAngles.z += 10;
    Step();
    EXPECT_EQ(Of(), parked) << "turning out of sight";
    sprite->Object().transform.localPosition = {6.2f, 0, 0};  // its edge just inside
    Step();
    EXPECT_NE(Of(), parked) << "back at the picture's edge";

    const std::uint64_t size = Of(540, 960);
    EXPECT_NE(Of(541, 960), size) << "the target's size";
}


// ---- Painting the changed boxes only gives the picture a whole repaint gives ----

TEST_F(Fingerprint, PaintingOnlyWhatChangedMatchesAWholeRepaintPixelForPixel) {
    TwoCanvases canvases(270, 480);
    ASSERT_EQ(canvases.Frame(engine), 0);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a small move", [&] { sprite->Object().transform.localPosition.x += 0.013f; }},
        {"a rotation", [&] { sprite->Object().transform.localEulerAngles.z += 7; }},
        {"a scale", [&] { other->Object().transform.localScale = {1.3f, 0.8f, 1}; }},
        {"a colour under another sprite", [&] { sprite->color = Color(0.2f, 0.8f, 0.1f, 1); }},
        {"a translucent sprite", [&] { other->color.a = 0.4f; }},
        {"a sprite name", [&] { sprite->sprite = "coin"; }},
        {"a text", [&] { label->SetText("1024"); }},
        {"a text colour", [&] { label->color = Color(1, 1, 0, 1); }},
        {"a group alpha", [&] { group->alpha = 0.5f; }},
        {"a text moved over a sprite", [&] { label->Object().transform.localPosition = {0.7f, 0.3f, 0}; }},
        {"the order swapped", [&] { other->sortingOrder = -1; }},
        {"disabled", [&] { other->enabled = false; }},
        {"enabled again", [&] { other->enabled = true; }},
        {"a new object", [&] {
             auto& s = engine.CreateObject("new").AddComponent<SpriteRenderer>();
             s.sprite = "coin";
             s.size = {1.5f, 1.5f};
         }},
        {"a destroyed object", [&] { engine.Destroy(&label->Object()); }},
        {"the camera's background", [&] { engine.MainCamera().backgroundColor.g = 0.6f; }},
        {"the camera", [&] { engine.MainCamera().position.x += 0.37f; }},
    };
    for (const Case& c : cases) {
        c.change();
        Step();
        EXPECT_EQ(canvases.Frame(engine), 0) << c.what;
        EXPECT_EQ(canvases.Frame(engine), 0) << c.what << ", the frame after";
    }
    EXPECT_GT(canvases.repainter.PartialFrames(), 8u) << "most changes repaint a part of the picture";
    EXPECT_GT(canvases.repainter.SkippedFrames(), 10u);
}

TEST(ChangedBoxes, PiecesGoneNewOrReorderedMarkTheirBoxes) {
    auto frame = [](std::vector<std::pair<std::uint64_t, PixelBox>> pieces) {
        FrameRecord f;
        f.width = 100;
        f.height = 100;
        for (auto& [hash, box] : pieces) f.pieces.push_back({hash, box});
        return f;
    };
    const PixelBox a{0, 0, 10, 10}, b{20, 20, 30, 30}, c{50, 50, 60, 60}, d{80, 0, 90, 10};
    const FrameRecord before = frame({{1, a}, {2, b}, {3, c}});
    struct Case {
        const char* what;
        FrameRecord after;
        std::vector<PixelBox> boxes;
    };
    const std::vector<Case> cases = {
        {"the same", frame({{1, a}, {2, b}, {3, c}}), {}},
        {"one moved", frame({{1, a}, {4, d}, {3, c}}), {b, d}},
        {"one gone", frame({{1, a}, {3, c}}), {b}},
        {"one new on top", frame({{1, a}, {2, b}, {3, c}, {4, d}}), {d}},
        {"two swapped", frame({{1, a}, {3, c}, {2, b}}), {b}},
        {"a piece that paints nothing", frame({{1, a}, {2, b}, {9, {}}, {3, c}}), {}},
    };
    for (const Case& c : cases) {
        std::vector<PixelBox> got = ChangedBoxes(before, c.after);
        std::vector<PixelBox> want = c.boxes;
        auto order = [](const PixelBox& x, const PixelBox& y) { return x.left < y.left; };
        std::sort(got.begin(), got.end(), order);
        std::sort(want.begin(), want.end(), order);
        EXPECT_EQ(got, want) << c.what;
    }
    // Many boxes are merged down to the limit, overlapping ones always, and cover every change.
    FrameRecord many = frame({});
    for (int i = 0; i < 20; ++i) many.pieces.push_back({100u + i, PixelBox{i * 5, i * 4, i * 5 + 8, i * 4 + 8}});
    const std::vector<PixelBox> merged = ChangedBoxes(before, many, 4);
    EXPECT_LE(merged.size(), 4u);
    for (std::size_t i = 0; i < merged.size(); ++i) {
        for (std::size_t j = i + 1; j < merged.size(); ++j) EXPECT_FALSE(merged[i].Overlaps(merged[j]));
    }
    for (const DrawnPiece& piece : many.pieces) {
        EXPECT_TRUE(std::any_of(merged.begin(), merged.end(), [&](const PixelBox& m) {
            return m.left <= piece.bounds.left && m.top <= piece.bounds.top && m.right >= piece.bounds.right &&
                   m.bottom >= piece.bounds.bottom;
        }));
    }
    FrameRecord resized = before;
    resized.width = 101;
    EXPECT_EQ(ChangedBoxes(before, resized), (std::vector<PixelBox>{{0, 0, 101, 100}}));
}

// ---- The game's screens ----

class GameRepaint : public GameFixture {
protected:
    // One frame of the game, painted only when it changed; the commands it painted.
    int Frame(int w = 540, int h = 960) {
        Step();
        target.commands = 0;
        repainter.Render(engine, target, w, h);
        return target.commands;
    }
    // The frames among the next `frames` that painted anything.
    int PaintedOf(int frames) {
        int painted = 0;
        for (int i = 0; i < frames; ++i) painted += Frame() > 0 ? 1 : 0;
        return painted;
    }
    // A level past the tutorial (it has the idle hint) on the play screen, its board quiet.
    void QuietPlayScreen() {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", 6);
        LoadGame(TestLevelDocument());
        RunSeconds(0.5);
        ASSERT_EQ(Main().gameScreen, GameScreen::AtHome);
        const WorldBox play = game->Snapshot().playButton;
        Tap({(play.left + play.right) / 2, (play.top + play.bottom) / 2});
        RunSeconds(2.0);
        ASSERT_EQ(Main().gameScreen, GameScreen::AtPlay);
        ASSERT_GT(Main().shakeTime, 120);
        Main().helpShakeTimer = 0;  // the next idle hint is a whole wait away
        Frame();                    // the picture as it stands
    }

    CountingPainter target;
    Repainter repainter;
};

TEST_F(GameRepaint, AQuietPlayScreenPaintsNothingUntilSomethingMoves) {
    QuietPlayScreen();
    EXPECT_EQ(PaintedOf(120), 0) << "two seconds of a still board, between idle hints";

    // The idle hint shakes the tiles: painted while they move, quiet again after.
    int painted = 0;
    while (Main().helpShakeTimer != 0 && painted == 0) painted += Frame() > 0 ? 1 : 0;
    for (int i = 0; i < 30; ++i) painted += Frame() > 0 ? 1 : 0;
    EXPECT_GT(painted, 5) << "the hint's shake";
    RunSeconds(1.5);
    Frame();
    Main().helpShakeTimer = 0;
    EXPECT_EQ(PaintedOf(60), 0) << "still again after the hint";

    // A label's new text.
    Scene().scoreText->SetText("12345");
    EXPECT_GT(Frame(), 0);
    EXPECT_EQ(PaintedOf(10), 0);

    // A finger on a block.
    TouchDown(TouchPointOf(0));
    target.commands = 0;
    repainter.Render(engine, target, 540, 960);
    EXPECT_GT(target.commands, 0) << "the touch shows";
    TouchUp();
    RunSeconds(1.5);

    // The window's new size, or a target that lost its pixels.
    Frame();
    EXPECT_GT(Frame(600, 960), 0);
    EXPECT_EQ(Frame(600, 960), 0);
    repainter.Invalidate();
    EXPECT_GT(Frame(600, 960), 0);
    EXPECT_GT(repainter.SkippedFrames(), 150u);
}

// One block sliding over a full board repaints about its own path, not the cells around it: the
// board's cells touch, so boxes that took in every cell their edges cut would cover the board.
TEST_F(GameRepaint, ABlockSlidingOverAFullBoardRepaintsAroundItself) {
    LoadGame(FullBoardDocument());
    Main().PlayBegins();
    RunSeconds(1.0);
    Frame();
    SceneObject& block = *Main().allBlocks.at(12);
    const Vec3 home = block.transform.localPosition;
    long long largest = 0;
    for (int i = 1; i <= 8; ++i) {
        // Painted without a step of the game: the block's move is all that changed.
        block.transform.localPosition = {home.x + 0.03f * static_cast<float>(i), home.y, home.z};
        ASSERT_TRUE(repainter.Render(engine, target, 540, 960));
        ASSERT_FALSE(repainter.IsWhole()) << "frame " << i;
        long long area = 0;
        for (const PixelBox& b : repainter.Boxes()) area += b.Area();
        largest = std::max(largest, area);
    }
    EXPECT_LT(largest, 540LL * 960 / 40) << "a block's own box (a cell is about 1/60 of the picture), not the board's";
}

TEST_F(GameRepaint, PlayingPaintsOnlyWhatChangedAndMatchesWholeRepaints) {
    prefs.SetInt("update", 8);
    prefs.SetInt("lvl", 6);
    LoadGame(TestLevelDocument());
    TwoCanvases canvases(360, 640);
    long long differ = 0;
    int frames = 0;
    auto run = [&](int count) {
        for (int i = 0; i < count; ++i, ++frames) {
            Step();
            const long long d = canvases.Frame(engine);
            if (d != 0) ADD_FAILURE() << "frame " << frames << ": " << d << " pixels differ";
            differ += d;
        }
    };
    run(40);  // the home screen's tweens
    const WorldBox play = game->Snapshot().playButton;
    Tap({(play.left + play.right) / 2, (play.top + play.bottom) / 2});
    run(150);  // into play, the board coming in
    ASSERT_EQ(Main().gameScreen, GameScreen::AtPlay);
    TouchDown(TouchPointOf(0));
    run(3);
    TouchMove(TouchPointOf(1));
    run(3);
    TouchMove(TouchPointOf(2));
    run(3);
    TouchUp();
    run(120);  // the turn resolving
    Scene().scoreText->SetText("777");
    run(5);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(canvases.repainter.PartialFrames(), 10u);
}

TEST_F(GameRepaint, TheHomeScreensLoopingTweensKeepItPainting) {
    LoadGame();
    RunSeconds(1.0);
    EXPECT_EQ(PaintedOf(120), 120) << "the play button's pulse, the swipe hint and the daily miniature move";
}

}  // namespace
}  // namespace mt::testing
