#pragma once
// What the renderer draws with: a small 2D canvas in the spirit of HTML Canvas 2D, so the
// desktop (Cairo) and the web (Canvas 2D) painters are thin. Coordinates are "user" units
// mapped to pixels (origin top-left, y down) by the current transform.
//
// Paths follow the canvas model: BeginPath starts an empty path, the path commands add to it,
// Fill / Stroke / Clip use it and keep it (so a path can be filled and then stroked).
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/math.h"
#include "engine/scene_object.h"

namespace mt {

enum class FillRule { NonZero, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct StrokeStyle {
    float width = 1;
    LineCap cap = LineCap::Round;
    LineJoin join = LineJoin::Round;
};

struct FontStyle {
    float size = 1;  // em size in user units
    bool isBold = true;
    bool isItalic = false;
};

// In user units at the style's size; ascent and descent are the font's (not the string's), both
// positive, so lines of the same size sit alike whatever they hold.
struct TextMetrics {
    float width = 0;
    float ascent = 0;
    float descent = 0;
};

// A rectangle in user units from its top-left corner.
struct Box {
    float x = 0, y = 0, width = 0, height = 0;
};

class Painter;

// Something that paints itself in the painter's current frame, inside known bounds.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual void Draw(Painter& painter) const = 0;
};

// Corner radii, clockwise from the top left (top-left, top-right, bottom-right, bottom-left),
// top meaning smaller y.
using CornerRadii = std::array<float, 4>;

class Painter {
public:
    virtual ~Painter() = default;

    // State: transform, global alpha and clip are saved and restored together.
    virtual void Save() = 0;
    virtual void Restore() = 0;
    // Replaces the transform (user units -> pixels).
    virtual void SetTransform(const Affine2& m) = 0;
    virtual Affine2 GetTransform() const = 0;
    // Multiplies every colour's alpha (0..1).
    virtual void SetGlobalAlpha(float alpha) = 0;
    virtual float GlobalAlpha() const = 0;

    // Paths.
    virtual void BeginPath() = 0;
    virtual void MoveTo(Vec2 p) = 0;
    virtual void LineTo(Vec2 p) = 0;
    virtual void CubicTo(Vec2 c1, Vec2 c2, Vec2 p) = 0;
    // An arc of a circle; angles in radians, increasing from +x towards +y. Like the canvas, a
    // line joins the current point to the arc's start.
    virtual void Arc(Vec2 centre, float radius, float fromAngle, float toAngle,
                     bool isCounterClockwise = false) = 0;
    virtual void ClosePath() = 0;

    // Painting the current path.
    virtual void Fill(Color color, FillRule rule = FillRule::NonZero) = 0;
    // A vertical or any other two-stop linear gradient from `from` (colour a) to `to` (b).
    virtual void FillLinearGradient(Vec2 from, Color a, Vec2 to, Color b) = 0;
    virtual void Stroke(Color color, const StrokeStyle& style) = 0;
    // Intersects the clip with the current path.
    virtual void Clip(FillRule rule = FillRule::NonZero) = 0;
    // Fills the whole target with a colour, ignoring transform, alpha and clip.
    virtual void Clear(Color color) = 0;
    // Everything drawn until EndLayer is composited as one picture with `alpha`, so the parts
    // of a translucent sprite do not show through each other. Keep the clip small around
    // what is drawn (a layer is as large as the clip). A canvas does it with an offscreen
    // canvas and drawImage under globalAlpha.
    virtual void BeginLayer(float alpha) = 0;
    virtual void EndLayer() = 0;

    // Draws `source` as one picture composited with `alpha` (times the global alpha), like a
    // layer. `key` names what the source paints (the same key always paints the same), so a
    // painter may keep the finished picture and reuse it whenever the key comes again at the
    // same pixel size; nothing may be drawn outside `bounds`. This default draws directly.
    virtual void DrawPicture(std::uint64_t key, const Box& bounds, float alpha, const PictureSource& source);

    // Text: one run of UTF-8 without line breaks, its baseline starting at `origin`.
    virtual TextMetrics MeasureText(std::string_view text, const FontStyle& font) = 0;
    virtual void FillText(std::string_view text, Vec2 origin, const FontStyle& font,
                          Color color) = 0;

    // ---- Shapes built on the path commands (appended to the current path) ----
    // A rectangle from its top-left corner; each radius is clamped to half the shorter side.
    void RoundedRect(float x, float y, float width, float height, const CornerRadii& radii);
    void RoundedRect(float x, float y, float width, float height, float radius) {
        RoundedRect(x, y, width, height, CornerRadii{radius, radius, radius, radius});
    }
    void Rect(float x, float y, float width, float height);
    void Circle(Vec2 centre, float radius);
    // An axis-aligned ellipse.
    void Ellipse(Vec2 centre, float radiusX, float radiusY);
    // A closed polygon through the points.
    void Polygon(const Vec2* points, int count);
    void Line(Vec2 from, Vec2 to) {
        MoveTo(from);
        LineTo(to);
    }

    // ---- Transform helpers (compose with the current transform) ----
    void Transform(const Affine2& m) { SetTransform(GetTransform() * m); }
    void Translate(Vec2 by) { Transform(Affine2{1, 0, 0, 1, by.x, by.y}); }
    void Scale(float sx, float sy) { Transform(Affine2{sx, 0, 0, sy, 0, 0}); }
    void Rotate(float radians);
};

// Saves on construction, restores on destruction.
class PainterState {
public:
    explicit PainterState(Painter& painter) : painter_(painter) { painter_.Save(); }
    ~PainterState() { painter_.Restore(); }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    Painter& painter_;
};

}  // namespace mt
