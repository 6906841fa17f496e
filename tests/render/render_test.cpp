// The renderer: draw order, letterboxing, alpha through canvas groups, text layout, the sprite
// art (rounded-square corners, unknown names) and pictures of the real game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/draw_order.h"
#include "engine/view_transform.h"
#include "render/cairo/cairo_painter.h"
#include "render/scene_renderer.h"
#include "render/sprites.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_levels.h"
#include "tests/support/game_fixture.h"

namespace mt::testing {
namespace {

// A painter that keeps what it was asked to paint. Text measures 0.5 em per byte, ascent 0.8 em,
// descent 0.2 em.
class RecordingPainter : public Painter {
public:
    // One entry per Fill or gradient fill, in call order, so the index in `fills` is the paint
    // order the tests compare.
    struct FillCall {
        Color color;  // alpha includes the global alpha
        Affine2 transform;
    };
    struct TextCall {
        std::string text;
        Vec2 origin;  // in the frame the text was drawn in
        FontStyle font;
        Color color;
    };
    std::vector<FillCall> fills;
    std::vector<TextCall> texts;
    std::vector<Color> clears;

    // Save and Restore carry both the transform and the global alpha, since the renderer may
    // change either between them. A Restore with nothing saved leaves the state as it is.
    void Save() override { stack_.push_back({transform_, alpha_}); }
    void Restore() override {
        if (stack_.empty()) return;
        transform_ = stack_.back().transform;
        alpha_ = stack_.back().alpha;
        stack_.pop_back();
    }
    void SetTransform(const Affine2& m) override { transform_ = m; }
    Affine2 GetTransform() const override { return transform_; }
    void SetGlobalAlpha(float a) override { alpha_ = a; }
    float GlobalAlpha() const override { return alpha_; }
    void BeginPath() override {}
    void MoveTo(Vec2) override {}
    void LineTo(Vec2) override {}
    void CubicTo(Vec2, Vec2, Vec2) override {}
    void Arc(Vec2, float, float, float, bool) override {}
    void ClosePath() override {}
    void Fill(Color c, FillRule) override {
        // The global alpha is folded in at the moment of the call, because a later SetGlobalAlpha
        // or Restore would lose it. A colour of alpha 0.5 filled under a global alpha of 0.4 is
        // logged as 0.2.
        c.a *= alpha_;
        fills.push_back({c, transform_});
    }
    // A gradient is logged as one fill in its first colour; the second colour and both end points
    // are dropped, so it still counts once in the draw order.
    void FillLinearGradient(Vec2, Color a, Vec2, Color) override { Fill(a, FillRule::NonZero); }
    void Stroke(Color, const StrokeStyle&) override {}
    void Clip(FillRule) override {}
    void Clear(Color c) override { clears.push_back(c); }
    void BeginLayer(float a) override {
        // Save comes before the multiplication so that EndLayer, a plain Restore, brings back the
        // alpha from outside the layer. Nested layers multiply: 0.5 and then 0.8 gives 0.4. The
        // raw value goes to `layerAlphas`.
        Save();
        layerAlphas.push_back(a);
        alpha_ *= a;  // the log keeps the alpha things show with
    }
    void EndLayer() override { Restore(); }
    std::vector<float> layerAlphas;
    TextMetrics MeasureText(std::string_view text, const FontStyle& font) override {
        return {0.5f * font.size * static_cast<float>(text.size()), 0.8f * font.size, 0.2f * font.size};
    }
    void FillText(std::string_view text, Vec2 origin, const FontStyle& font, Color color) override {
        color.a *= alpha_;
        texts.push_back({std::string(text), origin, font, color});
    }

    // Fills after the frame's background (the first fill is the camera's background).
    std::vector<FillCall> SceneFills() const {
        // With no fill or just one the result is empty, which also keeps `begin() + 1` within the
        // vector. It relies on the background arriving through Fill; a Clear is logged in `clears`
        // and would shift the count.
        return fills.size() > 1 ? std::vector<FillCall>(fills.begin() + 1, fills.end()) : std::vector<FillCall>{};
    }

private:
    struct State {
        Affine2 transform;
        float alpha;
    };
    Affine2 transform_;
    float alpha_ = 1;
    std::vector<State> stack_;
};

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// All four channels must be within the tolerance, alpha included, so an unpainted transparent
// pixel does not match an opaque colour even if its red, green and blue agree.
bool Near(Color a, Color b, float tolerance = 0.02f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string Describe(Color c) {
    std::string out = "(";
    for (float v : {c.r, c.g, c.b, c.a}) {
        out += std::to_string(v);
        out += ' ';
    }
    // Each component leaves a space behind it; the last of these becomes the closing bracket.
    out.back() = ')';
    return out;
}

// A small scene of plain shapes on the engine's own camera (orthographic size 5 by default).
class RenderScene_ : public EngineFixture {
protected:
    void SetUp() override {
        Camera& cam = engine.MainCamera();
        cam.orthographicSize = 10;
        cam.backgroundColor = Color(0.9f, 0.9f, 0.9f, 1);
    }
    // `at` is relative to the parent when there is one. The component is returned by reference so
    // that a test can go on to change it, or its object through Object().
    SpriteRenderer& Shape(std::string name, Color color, int order, Vec2 at = {}, SceneObject* parent = nullptr,
                          std::string sprite = "background", Vec2 size = {2, 2}) {
        SceneObject& o = engine.CreateObject(std::move(name), parent);
        o.transform.localPosition = {at.x, at.y, 0};
        auto& s = o.AddComponent<SpriteRenderer>();
        s.sprite = std::move(sprite);
        s.color = color;
        s.sortingOrder = order;
        s.size = size;
        return s;
    }
    // Runs the whole RenderScene against a recorder and returns the fill colours in paint order.
    // The tests give each shape its own colour, so the list shows both what was drawn and when.
    // Colours come with alpha already multiplied.
    std::vector<Color> FillColours(int width = 540, int height = 960) {
        RecordingPainter p;
        RenderScene(engine, p, width, height);
        std::vector<Color> out;
        for (const auto& f : p.SceneFills()) out.push_back(f.color);
        return out;
    }
};

// ---- Draw order ----

TEST_F(RenderScene_, LaterDrawnItemsCoverEarlierOnes) {
    // Sorting order beats creation order; a sorting group lifts its whole subtree.
    Shape("top", kRed, 5);
    // Created second but drawn first, because -1 sorts below 5.
    Shape("bottom", kGreen, -1);
    SceneObject& group = engine.CreateObject("group");
    group.AddComponent<SortingGroup>().sortingOrder = 10;
    // The order -50 counts only among the members of the group. Against the other shapes the
    // group's 10 decides, so blue comes last; without the group it would come first.
    Shape("grouped", kBlue, -50, {}, &group);
    EXPECT_EQ(FillColours(), (std::vector<Color>{kGreen, kRed, kBlue}));

    // On pixels: the shape drawn last is the one seen where they overlap.
    CairoCanvas canvas(540, 960);
    // All three shapes are 2 by 2 at the origin, so the centre pixel lies under each of them and
    // shows whichever was painted last.
    RenderScene(engine, canvas.GetPainter(), 540, 960);
    EXPECT_TRUE(Near(canvas.PixelAt(270, 480), kBlue)) << Describe(canvas.PixelAt(270, 480));
}

TEST_F(RenderScene_, InactiveFlatAndInvisibleThingsDrawNothing) {
    // Each red shape is hidden in a different way: inactive object, disabled component, zero
    // scale, zero scale on one axis only, zero colour alpha, and a parent group at alpha 0. Since
    // only green may remain, a fault in any one of them adds a red entry to the list.
    Shape("inactive", kRed, 0).Object().SetActive(false);
    Shape("disabled", kRed, 0).enabled = false;
    Shape("flat", kRed, 0).Object().transform.localScale = {0, 0, 0};
    Shape("squashed", kRed, 0).Object().transform.localScale = {1, 0, 1};
    Shape("clear", Color(1, 0, 0, 0), 0);
    SceneObject& faded = engine.CreateObject("faded");
    faded.AddComponent<CanvasGroup>().alpha = 0;
    Shape("underFaded", kRed, 0, {}, &faded);
    Shape("visible", kGreen, 0);
    EXPECT_EQ(FillColours(), (std::vector<Color>{kGreen}));
}

// ---- Alpha ----

TEST_F(RenderScene_, AlphaIsTheColoursTimesEveryCanvasGroupAbove) {
    SceneObject& outer = engine.CreateObject("outer");
    outer.AddComponent<CanvasGroup>().alpha = 0.5f;
    SceneObject& inner = engine.CreateObject("inner", &outer);
    inner.AddComponent<CanvasGroup>().alpha = 0.8f;
    Shape("sprite", Color(0, 0, 1, 0.5f), 0, {}, &inner);
    SceneObject& text = engine.CreateObject("text", &inner);
    auto& label = text.AddComponent<TextLabel>();
    label.SetText("a<color=#00FF0080>b</color>");
    label.color = Color(1, 0, 0, 0.5f);
    // The layout is rebuilt once the text and colour are set, before anything is drawn.
    label.ForceLayout();

    RecordingPainter p;
    RenderScene(engine, p, 540, 960);
    const auto fills = p.SceneFills();
    ASSERT_EQ(fills.size(), 1u);
    // 0.5 from the colour times 0.5 and 0.8 from the two groups is 0.2. A renderer that took just
    // the nearest group would give 0.4.
    EXPECT_NEAR(fills[0].color.a, 0.5f * 0.5f * 0.8f, 1e-5f);
    // The colour tag splits the label into two runs, "a" and "b", drawn by separate FillText
    // calls. The hex alpha 80 is 128 of 255, so the second run ends near 0.502 * 0.5 * 0.4 = 0.1.
    ASSERT_EQ(p.texts.size(), 2u);
    EXPECT_NEAR(p.texts[0].color.a, 0.5f * 0.4f, 1e-5f);
    // A coloured run keeps its own alpha, times the label's and the groups'.
    EXPECT_TRUE(Near(p.texts[1].color, Color(0, 1, 0, (128.0f / 255) * 0.5f * 0.4f), 1e-3f));
}

// ---- Letterbox ----

struct WindowCase {
    int width, height;
};
// GoogleTest finds this overload by its name and uses it to show the parameter as "1000x960"
// rather than as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class Letterbox : public RenderScene_, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(Letterbox, ThePictureKeepsNineBySixteenWithBarsAround) {
    const auto [w, h] = GetParam();
    // Art larger than the picture must not spill into the bars.
    Shape("bg", kGreen, 0, {}, nullptr, "square", {40, 40});
    // With this art the bars are expected in the plain LetterboxColor. The next test draws sprites
    // named "background" and "gradient" and expects the bars to carry on the picture instead.
    CairoCanvas canvas(w, h);
    RenderScene(engine, canvas.GetPainter(), w, h);

    // Measure the picture along the middle row and column.
    int left = w, right = -1, top = h, bottom = -1;
    for (int x = 0; x < w; ++x) {
        if (Near(canvas.PixelAt(x, h / 2), kGreen, 0.1f)) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    for (int y = 0; y < h; ++y) {
        if (Near(canvas.PixelAt(w / 2, y), kGreen, 0.1f)) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const float pictureW = static_cast<float>(right - left + 1), pictureH = static_cast<float>(bottom - top + 1);
    // At 1920x1080 the ideal width is 607.5 px, so a whole number of pixels can't meet the ratio
    // exactly; the tolerance here and the one pixel allowed below absorb that.
    EXPECT_NEAR(pictureW / pictureH, 9.0f / 16.0f, 0.01f);
    // The picture has to touch the window on at least one axis; the right shape alone would also
    // be met by a picture that is too small.
    EXPECT_TRUE(pictureW >= static_cast<float>(w) - 1 || pictureH >= static_cast<float>(h) - 1) << "fits the window";
    EXPECT_NEAR(static_cast<float>(left), static_cast<float>(w - 1 - right), 1.0f) << "centred";
    EXPECT_NEAR(static_cast<float>(top), static_cast<float>(h - 1 - bottom), 1.0f) << "centred";

    const Color bar = LetterboxColor(engine.MainCamera());
    // Windows without a bar on this side skip the probe, as the pixel at the edge then belongs to
    // the picture.
    if (left > 2) {
        EXPECT_TRUE(Near(canvas.PixelAt(0, h / 2), bar)) << Describe(canvas.PixelAt(0, h / 2));
    }
    if (top > 2) {
        EXPECT_TRUE(Near(canvas.PixelAt(w / 2, 0), bar)) << Describe(canvas.PixelAt(w / 2, 0));
    }
}

TEST_P(Letterbox, BarsContinueTheBackdropWithoutASeam) {
    const auto [w, h] = GetParam();
    // The game's backdrop: a colour, and at night a gradient over it.
    Shape("bg", Color(0.3f, 0.5f, 0.7f, 1), 0, {}, nullptr, "background", {13, 22});
    Shape("gradient", kWhite, 1, {}, nullptr, "gradient", {13, 22});
    CairoCanvas canvas(w, h);
    RenderScene(engine, canvas.GetPainter(), w, h);
    // A copy, so that setting the screen size here leaves the engine's own camera alone.
    Camera cam = engine.MainCamera();
    cam.SetScreenSize(w, h);
    const Viewport v = cam.GetViewport();
    // Rounding goes inwards on both sides, leaving only pixels that lie wholly in the picture. A
    // viewport from 656.25 to 1263.75 gives left 657 and right 1262.
    const int left = static_cast<int>(std::ceil(v.x)), right = static_cast<int>(v.x + v.width) - 1;
    const int top = static_cast<int>(std::ceil(v.y)), bottom = static_cast<int>(v.y + v.height) - 1;
    // Inside and outside each edge of the picture that has a bar (a few pixels apart).
    struct Pair {
        int insideX, insideY, outsideX, outsideY;
        bool hasBar;
    };
    // The outside points are clamped to the image because every pair is built, even for a side
    // without a bar, and `hasBar` decides later whether it is read. In a 1000x960 window the
    // picture starts at x 230, so the left pair compares x 232 with x 227.
    const std::vector<Pair> pairs = {
        {w / 2, top + 2, w / 2, std::max(0, top - 3), top > 3},
        {w / 2, bottom - 2, w / 2, std::min(h - 1, bottom + 3), bottom < h - 4},
        {left + 2, h / 2, std::max(0, left - 3), h / 2, left > 3},
        {right - 2, h / 2, std::min(w - 1, right + 3), h / 2, right < w - 4},
    };
    for (const Pair& p : pairs) {
        if (!p.hasBar) continue;
        const Color inside = canvas.PixelAt(p.insideX, p.insideY), outside = canvas.PixelAt(p.outsideX, p.outsideY);
        EXPECT_TRUE(Near(inside, outside, 0.03f))
            << "at " << p.outsideX << "," << p.outsideY << ": " << Describe(outside) << " beside " << Describe(inside);
    }
    // The gradient shows: the bottom bar is not the top one.
    if (top > 3) {
        EXPECT_FALSE(Near(canvas.PixelAt(w / 2, 0), canvas.PixelAt(w / 2, h - 1), 0.03f));
    }
}

// The first and last windows are too wide and get side bars, 540x1400 is too tall and gets bars
// above and below, and 540x960 is exactly 9:16 and gets none.
INSTANTIATE_TEST_SUITE_P(Windows, Letterbox,
                         ::testing::Values(WindowCase{1000, 960}, WindowCase{540, 1400}, WindowCase{540, 960},
                                           WindowCase{1920, 1080}));

TEST_F(RenderScene_, WorldPointsLandWhereTheCameraPutsThem) {
    // A small square at (3, -4) in a letterboxed window.
    Shape("dot", kRed, 0, {3, -4}, nullptr, "background", {0.5f, 0.5f});
    Camera cam = engine.MainCamera();
    cam.SetScreenSize(1000, 960);
    const Vec2 expected = cam.WorldToScreen({3, -4});
    CairoCanvas canvas(1000, 960);
    RenderScene(engine, canvas.GetPainter(), 1000, 960);
    EXPECT_TRUE(Near(canvas.PixelAt(static_cast<int>(expected.x), static_cast<int>(expected.y)), kRed));
    // The second probe sits 20 px to the right, beyond the small square, so a dot drawn far too
    // large fails as well as one in the wrong place.
    EXPECT_FALSE(Near(canvas.PixelAt(static_cast<int>(expected.x) + 20, static_cast<int>(expected.y)), kRed));
}

// ---- Text ----

class TextLayout : public EngineFixture {
protected:
    // Every field is set before ForceLayout, so the layout is built from the final size, box and
    // alignment. Bold is switched off so that a run is bold only where its own tag says so.
    TextLabel& Label(std::string text, float fontSize = 1, Vec2 box = {20, 4}, TextAlign align = TextAlign::Center) {
        SceneObject& o = engine.CreateObject("label");
        auto& label = o.AddComponent<TextLabel>();
        label.SetText(std::move(text));
        label.fontSize = fontSize;
        label.boxSize = box;
        label.align = align;
        label.isBold = false;
        label.ForceLayout();
        return label;
    }
    // Calls DrawTextLabel directly, without camera or scene, so origins can be compared with the
    // label's box, which is centred on 0.
    std::vector<RecordingPainter::TextCall> Draw(const TextLabel& label, float alpha = 1) {
        RecordingPainter p;
        DrawTextLabel(p, label, alpha);
        return p.texts;
    }
    // The font size handed to the painter for a line of height 1. Expected widths are built from
    // it: each byte is 0.5 * kEm wide at fontSize 1.
    static constexpr float kEm = kEmPerLineHeight;
};

TEST_F(TextLayout, ASingleRunIsCentredOnTheBoxBothWays) {
    const auto texts = Draw(Label("2048"));
    ASSERT_EQ(texts.size(), 1u);
    const float width = 4 * 0.5f * kEm;
    EXPECT_NEAR(texts[0].origin.x, -width / 2, 1e-5f);
    // The line (height 1) is centred on 0; the font's box (0.8 up, 0.2 down) is centred in it.
    EXPECT_NEAR(texts[0].origin.y, (0.8f - 0.2f) * kEm / 2, 1e-5f);
    EXPECT_NEAR(texts[0].font.size, kEm, 1e-5f);
}

TEST_F(TextLayout, LinesStackFromTheTopWithTheirOwnSizes) {
    // "<size=50%>Level\n12": a half-size line above a full-size one; 1.5 high in all.
    const auto texts = Draw(Label("<size=50%>Level <size=100%>\n12"));
    // The tags and the line break give no text calls of their own, while the blank before the
    // second tag stays part of its run.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Level ");
    EXPECT_NEAR(texts[0].font.size, 0.5f * kEm, 1e-5f);
    EXPECT_NEAR(texts[1].font.size, kEm, 1e-5f);
    // Line 1 spans y -0.75 .. -0.25, line 2 -0.25 .. 0.75.
    EXPECT_NEAR(texts[0].origin.y, -0.5f + 0.3f * 0.5f * kEm, 1e-5f);
    // The baseline is the centre of the line plus 0.3 of that line's own font size: centre -0.5
    // with half an em for the first line, centre 0.25 with a full em for the second.
    EXPECT_NEAR(texts[1].origin.y, 0.25f + 0.3f * kEm, 1e-5f);
    EXPECT_NEAR(texts[1].origin.x, -0.5f * kEm, 1e-5f);  // "12" centred on its own
}

TEST_F(TextLayout, RunsOnALineFollowEachOtherWithTheirStyles) {
    const auto texts = Draw(Label("a<i>bc</i><b>d</b><color=#FF0000>e</color>"));
    ASSERT_EQ(texts.size(), 4u);
    const float em = kEm;
    EXPECT_NEAR(texts[0].origin.x, -2.5f * 0.5f * em, 1e-5f);
    EXPECT_NEAR(texts[1].origin.x, texts[0].origin.x + 0.5f * em, 1e-5f);
    EXPECT_NEAR(texts[2].origin.x, texts[1].origin.x + 1.0f * em, 1e-5f);
    EXPECT_TRUE(texts[1].font.isItalic);
    EXPECT_FALSE(texts[1].font.isBold);
    EXPECT_TRUE(texts[2].font.isBold);
    EXPECT_TRUE(Near(texts[3].color, kRed));
    EXPECT_TRUE(Near(texts[0].color, kWhite));
}

TEST_F(TextLayout, AlignmentAndShrinkToFit) {
    struct Case {
        TextAlign align;
        float expectedX;
    };
    // Two characters are one kEm wide. The box is 4 wide and runs from -2 to 2, which gives a
    // start at -2 for left and at 2 - kEm for right.
    const float width = 2 * 0.5f * kEm;
    for (const Case& c : {Case{TextAlign::Left, -2}, Case{TextAlign::Right, 2 - width}, Case{TextAlign::Center, -width / 2}}) {
        const auto texts = Draw(Label("ab", 1, {4, 1}, c.align));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NEAR(texts[0].origin.x, c.expectedX, 1e-5f);
    }
    // Too wide for its box (a four-digit number in a cell): scaled down to the box's width.
    const auto texts = Draw(Label("2048", 1, {0.86f, 0.86f}));
    ASSERT_EQ(texts.size(), 1u);
    // Four characters at 0.5 em are two ems wide, so filling 0.86 takes a font size of 0.43, and
    // the centred text starts at half the box's width, -0.43.
    EXPECT_NEAR(texts[0].font.size * 0.5f * 4, 0.86f, 1e-4f);
    EXPECT_NEAR(texts[0].origin.x, -0.43f, 1e-4f);
}

TEST_F(TextLayout, EmptyLinesKeepTheirPlace) {
    // Five breaks, then the text: it lands on the sixth of six lines.
    const auto texts = Draw(Label("\n\n\n\n\nEnjoying"));
    ASSERT_EQ(texts.size(), 1u);
    // Six lines of height 1 run from -3 to 3, so the last is centred on 2.5. That is taller than
    // the box, which is 4 high, yet the text keeps its full size: here it is excess width, not
    // height, that shrinks text.
    EXPECT_NEAR(texts[0].origin.y, 2.5f + 0.3f * kEm, 1e-5f);
    EXPECT_TRUE(Draw(Label("")).empty());
}

// ---- Sprites ----

class SpriteArt : public ::testing::Test {
protected:
    // A canvas with the sprite drawn 200 px wide at its centre.
    static constexpr int kSide = 240;
    CairoCanvas canvas{kSide, kSide};
    // One unit is 100 px and the origin is the centre of the canvas, so a sprite 2 units wide
    // covers pixels 20 to 220. Clearing first lets one test draw many sprites without traces of
    // the previous one.
    void Draw(std::string_view name, SpriteParams params, bool* isKnown = nullptr) {
        Painter& p = canvas.GetPainter();
        p.Clear(kClear);
        p.SetTransform(Affine2{100, 0, 0, 100, kSide / 2.0f, kSide / 2.0f});
        const bool known = DrawSprite(p, name, params);
        if (isKnown) *isKnown = known;
    }
    // Looks at every second pixel in both directions, so the result is about a quarter of the
    // painted area; the threshold of 150 used below stands for roughly 600 pixels.
    int PaintedPixels() {
        int n = 0;
        for (int y = 0; y < kSide; y += 2) {
            for (int x = 0; x < kSide; x += 2) n += canvas.PixelAt(x, y).a > 0.1f ? 1 : 0;
        }
        return n;
    }
};

TEST_F(SpriteArt, EverySceneSpriteDrawsSomethingAndUnknownNamesDrawASquare) {
    for (std::string_view name : SpriteNames()) {
        SpriteParams params;
        params.size = name == "icon_continue" || name == "icon_retry_daily" ? Vec2{2, 1} : Vec2{2, 2};
        params.color = Color(0.2f, 0.3f, 0.4f, 1);
        bool isKnown = false;
        Draw(name, params, &isKnown);
        EXPECT_TRUE(isKnown) << name;
        // A known name that is meant to paint nothing, so it must still report true.
        if (name == "icon_blank") {
            EXPECT_EQ(PaintedPixels(), 0);
        } else {
            EXPECT_GT(PaintedPixels(), 150) << name;
        }
    }
    // Set to the opposite of the expected answer, so the check can't pass unless Draw writes to
    // it.
    bool isKnown = true;
    SpriteParams params;
    params.size = {2, 2};
    params.color = kRed;
    Draw("no_such_sprite", params, &isKnown);
    EXPECT_FALSE(isKnown);
    EXPECT_TRUE(Near(canvas.PixelAt(kSide / 2, kSide / 2), kRed));
    // The sprite's corner is at (20, 20); this pixel is 2 px inside the bounding square but beyond
    // the rounding.
    EXPECT_EQ(canvas.PixelAt(22, 22).a, 0) << "a rounded corner";
    EXPECT_TRUE(IsKnownSprite("square"));
    EXPECT_FALSE(IsKnownSprite("no_such_sprite"));
}

TEST_F(SpriteArt, RoundedSquareFollowsTheMaterialsCornerFlags) {
    // 200 px square, radius 0.25 of the side (50 px): a pixel 5 px inside a corner is outside
    // a rounded corner and inside a square one.
    Material material;
    for (const char* key : {"_TL", "_TR", "_BR", "_BL"}) material.SetFloat(key, 1);
    material.SetFloat("_Invert", 0);
    material.SetFloat("_Radius", 0.25f);
    material.SetFloat("_TR", 0);  // squared off (a neighbour to the north or east)
    SpriteParams params;
    params.size = {2, 2};
    params.color = kRed;
    // The parameters hold a pointer, so later SetFloat calls on the material take effect at the
    // next Draw without touching `params`. The material has to outlive its use there.
    params.material = &material;
    Draw("square", params);
    auto isPainted = [&](int x, int y) { return canvas.PixelAt(x, y).a > 0.5f; };
    // Both coordinates lie 5 px inside the edges at 20 and 220. The top left rounding is centred
    // on (70, 70), about 64 px from (25, 25), which is more than the 50 px radius.
    const int lo = 25, hi = kSide - 26;
    EXPECT_FALSE(isPainted(lo, lo)) << "top left rounded";
    EXPECT_TRUE(isPainted(hi, lo)) << "top right square";
    EXPECT_FALSE(isPainted(hi, hi));
    EXPECT_FALSE(isPainted(lo, hi));
    EXPECT_TRUE(isPainted(kSide / 2, kSide / 2));

    // Inverted (a gap): only the flagged corners, as the fill of an inner corner.
    material.SetFloat("_Invert", 1);
    // The flags now select the corners to fill, so all are cleared before the top right one is
    // set.
    for (const char* key : {"_TL", "_TR", "_BR", "_BL"}) material.SetFloat(key, 0);
    material.SetFloat("_TR", 1);
    Draw("square", params);
    EXPECT_TRUE(isPainted(hi, lo)) << "the inner corner's fill";
    // (169, 70) is next to the centre of that corner's circle, so it stays empty; just the sliver
    // between the arc and the corner point is painted.
    EXPECT_FALSE(isPainted(hi - 45, lo + 45)) << "inside the quarter circle";
    EXPECT_FALSE(isPainted(lo, lo));
    EXPECT_FALSE(isPainted(kSide / 2, kSide / 2));
}

TEST_F(SpriteArt, BarImagesShowTheirFillAmount) {
    SpriteParams params;
    params.size = {2, 0.5f};
    params.color = kBlue;
    params.fillAmount = 0.25f;
    Draw("bar", params);
    // The bar covers x 20 to 220 and fills from the left: a quarter is 50 px, up to x 70. Pixel 50
    // is therefore painted and pixel 100 is not.
    EXPECT_TRUE(Near(canvas.PixelAt(50, kSide / 2), kBlue));
    EXPECT_EQ(canvas.PixelAt(100, kSide / 2).a, 0);
    params.fillAmount = 0;
    Draw("bar", params);
    EXPECT_EQ(PaintedPixels(), 0);
}

// ---- Canvas ----

TEST(CairoCanvasTest, WritesPngAndReportsFailure) {
    CairoCanvas canvas(64, 32);
    canvas.GetPainter().Clear(kRed);
    const auto path = std::filesystem::path(::testing::TempDir()) / "render_canvas_test.png";
    ASSERT_TRUE(canvas.WritePng(path.string()));
    std::ifstream in(path, std::ios::binary);
    // Zeroed, so a file that can't be read fails the comparison below. A PNG starts with one
    // non-text byte followed by the letters "PNG", hence the offset of 1.
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_FALSE(canvas.WritePng("/nonexistent-dir/x.png"));

    canvas.Resize(10, 20);
    EXPECT_EQ(canvas.Width(), 10);
    EXPECT_EQ(canvas.Height(), 20);
    // Four bytes per pixel make 40 for a row of 10; the stride may be larger because rows can be
    // padded.
    EXPECT_GE(canvas.Stride(), 40);
    EXPECT_EQ(canvas.PixelAt(5, 5).a, 0) << "a new image is clear";
}

TEST(CairoCanvasTest, TextIsShapedOncePerStringAndStyle) {
    CairoCanvas canvas(200, 100);
    CairoPainter& p = canvas.GetCairoPainter();
    p.SetTransform(Affine2{});
    const FontStyle bold{20, true, false};
    const float width = p.MeasureText("1024", bold).width;
    EXPECT_GT(width, 30);
    EXPECT_NEAR(p.MeasureText("1024", FontStyle{40, true, false}).width, 2 * width, 0.01f) << "scales with size";
    for (int i = 0; i < 50; ++i) p.FillText("1024", {10, 60}, bold, kRed);
    // One shaping serves two measurements at different sizes and fifty draws. The counters are
    // read before the regular style is measured below, as that brings in a second style.
    EXPECT_EQ(p.TextCache().ShapeMisses(), 1u);
    EXPECT_EQ(p.TextCache().ScaledFontCount(), 1u);
    EXPECT_LT(p.MeasureText("1024", FontStyle{20, false, false}).width, width) << "regular is narrower";
    int red = 0;
    for (int x = 0; x < 200; ++x) {
        for (int y = 30; y < 70; ++y) red += canvas.PixelAt(x, y).a > 0.5f ? 1 : 0;
    }
    EXPECT_GT(red, 100) << "the glyphs were drawn";
}

// ---- The real game ----

std::filesystem::path ShotDirectory() {
    // A variable that is set but empty counts as unset and falls back to the test's temporary
    // folder.
    if (const char* dir = std::getenv("MT_RENDER_SHOTS"); dir && *dir) return dir;
    return ::testing::TempDir();
}

class GamePictures : public GameFixture {
protected:
    // Exactly 9:16, so the picture fills the canvas and no world point is displaced by bars.
    CairoCanvas canvas{540, 960};
    void Render() { RenderScene(engine, canvas.GetPainter(), 540, 960); }
    Vec2 PixelOf(Vec2 world) {
        Camera cam = engine.MainCamera();
        cam.SetScreenSize(540, 960);
        return cam.WorldToScreen(world);
    }
    // Reads the last rendered picture, so Render has to come first, and the point has to be within
    // the camera's view.
    Color At(Vec2 world) {
        const Vec2 px = PixelOf(world);
        return canvas.PixelAt(static_cast<int>(px.x), static_cast<int>(px.y));
    }
};

TEST_F(GamePictures, HomeScreen) {
    LoadGame();
    RunSeconds(1.0);
    // Every sprite the scene names has its own art (templates and pools included).
    for (const SceneObject* o : engine.Objects()) {
        if (const auto* s = o->GetComponent<SpriteRenderer>()) {
            EXPECT_TRUE(IsKnownSprite(s->sprite)) << o->name << ": " << s->sprite;
        }
        if (const auto* i = o->GetComponent<UIImage>()) {
            EXPECT_TRUE(IsKnownSprite(i->sprite)) << o->name << ": " << i->sprite;
        }
    }
    Render();
    EXPECT_TRUE(canvas.WritePng((ShotDirectory() / "home.png").string()));
    // The day background at the top, the accent play disc in the middle.
    EXPECT_TRUE(Near(At({0, 6.5f}), Main().scene.dayBGCols.at(0), 0.03f)) << Describe(At({0, 6.5f}));
    const Color play = At({0, 0.2f + 0.8f});
    // Only the tint is checked: red must exceed blue by more than 0.2, which leaves the exact
    // shade free.
    EXPECT_GT(play.r, play.b + 0.2f) << Describe(play);
}

// The play screen's HUD as the screen flow shows it (set by hand here, for the picture): the
// home screen's objects gone, stars, progress, score and the play row in.
void ShowPlayHud(const SceneContent& c) {
    // Hides by zero scale, which the renderer skips, and leaves the object active. Null is
    // accepted here, while `show` below needs a real icon.
    auto hide = [](SceneObject* o) {
        if (o) o->transform.localScale = {0, 0, 0};
    };
    hide(c.playButton);
    hide(c.swipeHint);
    hide(c.chest);
    for (std::size_t slot : {1u, 2u, 3u, 4u}) hide(c.allIcons.at(slot));
    auto show = [&](std::size_t slot, float scale) {
        SceneObject* icon = c.allIcons.at(slot);
        icon->transform.localScale = {scale, scale, scale};
        // Only the alpha is replaced, by about 0.76; the icon keeps its own colour.
        if (auto* s = icon->GetComponent<SpriteRenderer>()) s->color.a = 194.0f / 255;
    };
    show(6, 0.45f);
    show(7, 0.6f);
    show(8, 0.6f);
    show(9, 0.6f);
    c.allIcons.at(10)->transform.localPosition.y = -5.96f;
    if (auto* g = c.stageStars->GetComponent<CanvasGroup>()) g->alpha = 1;
    for (int i = 0; i < c.stageStars->ChildCount(); ++i) {
        if (auto* star = c.stageStars->Child(i)->GetComponent<UIImage>()) {
            // Two of the three visible stars are earned and the third is a faint placeholder;
            // children from the fourth on are switched off.
            star->color = i < 2 ? Color::FromBytes(0xE8, 0x74, 0x3B) : Color(0, 0, 0, 0.15f);
        }
        c.stageStars->Child(i)->SetActive(i < 3);
    }
    c.progressBarParent->alpha = 1;
    c.progressBar->fillAmount = 0.45f;
    c.scoreText->color.a = 1;
    c.scoreText->SetText("1280");
    c.highScoreText->Object().transform.localPosition.y = 5.7f;
    c.highScoreText->SetText("<size=75%>Level <size=100%>\n12");
}

TEST_F(GamePictures, FullBoard) {
    LoadGame(FullBoardDocument());
    RunSeconds(1.0);
    ShowPlayHud(game->Content());
    // The HUD is changed after the first second of play, and this short run lets the game update
    // once more before the picture is taken.
    RunSeconds(0.1);
    Render();
    EXPECT_TRUE(canvas.WritePng((ShotDirectory() / "board.png").string()));
    // Cell centres show their numbers' fills; the corners of the board's cells are rounded.
    const auto& blocks = Main().allBlocks;
    ASSERT_FALSE(blocks.empty());
    int checked = 0;
    for (const Cell* cell : blocks) {
        const auto* fill = cell->GetComponent<SpriteRenderer>();
        // A translucent fill would blend with what lies behind it, so its pixel could not be
        // compared with the fill colour alone.
        if (!fill || fill->color.a < 1) continue;
        const Vec3 p = cell->Position();
        // Sampled 0.3 up and to the right of the centre, where a number's digits would otherwise
        // be hit.
        const Vec2 at = DrawnPointOf(*cell, {p.x + 0.3f, p.y + 0.3f});
        // A 10x10 board reaches up under the score (shipped boards stop at 6 rows).
        if (at.y > 3.1f && std::fabs(at.x) < 3.2f) continue;
        const Color seen = At(at);
        EXPECT_TRUE(Near(seen, Color(fill->color.r, fill->color.g, fill->color.b, 1), 0.06f))
            << cell->name << " " << Describe(seen) << " vs " << Describe(fill->color);
        ++checked;
    }
    // The loop skips cells for several reasons; this makes sure that more than 40 were really
    // compared.
    EXPECT_GT(checked, 40);
}

TEST_F(GamePictures, ContinuePopupDimsTheScreenBehindIt) {
    LoadGame(FullBoardDocument());
    RunSeconds(1.0);
    ShowPlayHud(game->Content());
    // The popup is opened by its scale alone, the same way the HUD objects are hidden and shown.
    game->Content().popupContinue->transform.localScale = {1, 1, 1};
    RunSeconds(0.1);
    Render();
    EXPECT_TRUE(canvas.WritePng((ShotDirectory() / "popup.png").string()));
    const Color dimmed = At({0, -9.5f});  // the background under the blocker
    const Color bg = Main().scene.dayBGCols.at(0);
    EXPECT_LT(dimmed.r, bg.r * 0.7f) << Describe(dimmed);
    // The panel must show its full colour, which proves that it is drawn above the layer that dims
    // the rest.
    EXPECT_TRUE(Near(At({-3.5f, 0.5f}), Color::FromBytes(0xFF, 0xFB, 0xF5), 0.02f)) << "the panel";
}

TEST_F(GamePictures, AnUnchangedSceneRedrawsFromKeptPicturesAlike) {
    LoadGame(FullBoardDocument());
    RunSeconds(1.0);
    Render();
    // Copied out, because the second Render writes into the same pixel buffer. The game isn't run
    // between the two, so nothing in the scene changes.
    const std::vector<unsigned char> first(canvas.Pixels(), canvas.Pixels() + canvas.Stride() * canvas.Height());
    const auto& pictures = canvas.GetCairoPainter().PictureCache();
    // Stored as a number, since `pictures` refers to the live cache and its counter would move
    // along with the second Render.
    const std::size_t misses = pictures.Misses();
    // Without kept pictures the equal miss counts below would prove little.
    EXPECT_GT(pictures.Count(), 10u);
    Render();
    EXPECT_EQ(pictures.Misses(), misses) << "every sprite came from a kept picture";
    const std::vector<unsigned char> second(canvas.Pixels(), canvas.Pixels() + canvas.Stride() * canvas.Height());
    EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace mt::testing
