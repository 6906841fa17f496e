#include "render/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace mt {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// ---- Colour helpers ----
Color Tint(Color art, Color tint) {
    return {art.r * tint.r, art.g * tint.g, art.b * tint.b, art.a * tint.a};
}
Color Shade(Color c, float factor) {
    return {std::clamp(c.r * factor, 0.0f, 1.0f), std::clamp(c.g * factor, 0.0f, 1.0f),
            std::clamp(c.b * factor, 0.0f, 1.0f), c.a};
}
Color Fade(Color c, float factor) { return {c.r, c.g, c.b, c.a * factor}; }
constexpr Color Hex(unsigned rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            a};
}

StrokeStyle Line(float width) { return StrokeStyle{width, LineCap::Round, LineJoin::Round}; }

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec2 Normalised(Vec2 v) {
    const float len = Length(v);
    return len > 1e-6f ? v * (1.0f / len) : Vec2{0, 0};
}
Vec2 Polar(Vec2 centre, float radius, float angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// A closed polygon with its corners rounded (a quadratic turn `radius` before each vertex).
void RoundedPolygon(Painter& p, const Vec2* pts, int count, float radius) {
    if (!pts || count < 3) return;
    auto at = [&](int i) { return pts[((i % count) + count) % count]; };
    auto cornerPoints = [&](int i) {
        const Vec2 v = at(i), prev = at(i - 1), next = at(i + 1);
        const float rIn = std::min(radius, Length(prev - v) / 2);
        const float rOut = std::min(radius, Length(next - v) / 2);
        return std::pair<Vec2, Vec2>{v + Normalised(prev - v) * rIn, v + Normalised(next - v) * rOut};
    };
    p.MoveTo(cornerPoints(0).second);
    for (int i = 1; i <= count; ++i) {
        const auto [in, out] = cornerPoints(i);
        const Vec2 v = at(i);
        p.LineTo(in);
        p.CubicTo(in + (v - in) * (2.0f / 3.0f), out + (v - out) * (2.0f / 3.0f), out);
    }
    p.ClosePath();
}

// A five-pointed star, first point up.
void StarPath(Painter& p, Vec2 centre, float outer, float inner, float rounding) {
    std::array<Vec2, 10> pts{};
    for (int i = 0; i < 10; ++i) {
        const float angle = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        pts[static_cast<std::size_t>(i)] = Polar(centre, i % 2 == 0 ? outer : inner, angle);
    }
    RoundedPolygon(p, pts.data(), static_cast<int>(pts.size()), rounding);
}

void HeartPath(Painter& p, Vec2 c, float s) {
    p.MoveTo({c.x, c.y + 0.42f * s});
    p.CubicTo({c.x - 0.62f * s, c.y + 0.02f * s}, {c.x - 0.42f * s, c.y - 0.58f * s},
              {c.x, c.y - 0.24f * s});
    p.CubicTo({c.x + 0.42f * s, c.y - 0.58f * s}, {c.x + 0.62f * s, c.y + 0.02f * s},
              {c.x, c.y + 0.42f * s});
    p.ClosePath();
}

// A plus sign as one outline (so it can be cut out of a filled shape).
void PlusPath(Painter& p, Vec2 c, float arm, float half) {
    const std::array<Vec2, 12> pts = {
        Vec2{c.x - half, c.y - arm}, Vec2{c.x + half, c.y - arm}, Vec2{c.x + half, c.y - half},
        Vec2{c.x + arm, c.y - half}, Vec2{c.x + arm, c.y + half}, Vec2{c.x + half, c.y + half},
        Vec2{c.x + half, c.y + arm}, Vec2{c.x - half, c.y + arm}, Vec2{c.x - half, c.y + half},
        Vec2{c.x - arm, c.y + half}, Vec2{c.x - arm, c.y - half}, Vec2{c.x - half, c.y - half}};
    RoundedPolygon(p, pts.data(), static_cast<int>(pts.size()), half * 0.5f);
}

// A thick circular arc as one outline with an arrowhead at its end (clockwise on screen from
// `from` to `to`), for cutting out.
void ArrowRingPath(Painter& p, Vec2 c, float radius, float thickness, float from, float to) {
    const float ro = radius + thickness / 2, ri = radius - thickness / 2;
    const float headAngle = thickness * 1.2f / radius;
    const float bodyEnd = to - headAngle;
    p.MoveTo(Polar(c, ro, from));
    p.Arc(c, ro, from, bodyEnd);
    p.LineTo(Polar(c, radius + thickness * 1.15f, bodyEnd));
    p.LineTo(Polar(c, radius, to));
    p.LineTo(Polar(c, radius - thickness * 1.15f, bodyEnd));
    p.LineTo(Polar(c, ri, bodyEnd));
    p.Arc(c, ri, bodyEnd, from, true);
    p.ClosePath();
}

// ---- The shapes drawn by code (they decide what to draw) ----

void FillRoundedBox(Painter& p, Vec2 size, const CornerRadii& radii, Color color) {
    p.BeginPath();
    p.RoundedRect(-size.x / 2, -size.y / 2, size.x, size.y, radii);
    p.Fill(color);
}

// The board's rounded square: each corner rounded when its flag is on; inverted, only the
// flagged corners are drawn, as the fill of an inner corner (the square's corner minus the
// quarter circle inside it), so a gap closes the concave corner of the tiles around it.
void DrawSquare(Painter& p, const SpriteParams& sp) {
    const Material* m = sp.material;
    const float side = std::min(std::abs(sp.size.x), std::abs(sp.size.y));
    const float fraction = m && m->HasProperty("_Radius") ? m->GetFloat("_Radius") : kSquareRadius;
    const float r = std::clamp(fraction, 0.0f, 0.5f) * side;
    auto flag = [m](const char* key) { return !m || !m->HasProperty(key) || m->GetFloat(key) >= 0.5f; };
    const bool tl = flag("_TL"), tr = flag("_TR"), br = flag("_BR"), bl = flag("_BL");
    const bool isInverted = m && m->GetFloat("_Invert") >= 0.5f;
    if (!isInverted) {
        FillRoundedBox(p, sp.size, {tl ? r : 0, tr ? r : 0, br ? r : 0, bl ? r : 0}, sp.color);
        return;
    }
    if (r <= 0) return;
    const float x0 = -sp.size.x / 2, x1 = sp.size.x / 2, y0 = -sp.size.y / 2, y1 = sp.size.y / 2;
    p.BeginPath();
    if (tl) {
        p.MoveTo({x0, y0});
        p.LineTo({x0 + r, y0});
        p.Arc({x0 + r, y0 + r}, r, -kPi / 2, -kPi, true);
        p.ClosePath();
    }
    if (tr) {
        p.MoveTo({x1, y0});
        p.LineTo({x1, y0 + r});
        p.Arc({x1 - r, y0 + r}, r, 0, -kPi / 2, true);
        p.ClosePath();
    }
    if (br) {
        p.MoveTo({x1, y1});
        p.LineTo({x1 - r, y1});
        p.Arc({x1 - r, y1 - r}, r, kPi / 2, 0, true);
        p.ClosePath();
    }
    if (bl) {
        p.MoveTo({x0, y1});
        p.LineTo({x0, y1 - r});
        p.Arc({x0 + r, y1 - r}, r, kPi, kPi / 2, true);
        p.ClosePath();
    }
    p.Fill(sp.color);
}

void DrawBackground(Painter& p, const SpriteParams& sp) {
    p.BeginPath();
    p.Rect(-sp.size.x / 2, -sp.size.y / 2, sp.size.x, sp.size.y);
    p.Fill(sp.color);
}

// The night sky's violet, clear at the top and deepest at the bottom.
Color GradientViolet(const SpriteParams& sp) { return Tint(Hex(0x7B5CC4, 0.38f), sp.color); }

void DrawGradient(Painter& p, const SpriteParams& sp) {
    p.BeginPath();
    p.Rect(-sp.size.x / 2, -sp.size.y / 2, sp.size.x, sp.size.y);
    const Color violet = GradientViolet(sp);
    p.FillLinearGradient({0, -sp.size.y / 2}, Fade(violet, 0), {0, sp.size.y / 2}, violet);
}

// A pill; images show only their fill amount of it.
void DrawBar(Painter& p, const SpriteParams& sp) {
    const float w = sp.size.x, h = sp.size.y;
    const float amount = std::clamp(sp.fillAmount, 0.0f, 1.0f);
    if (amount <= 0) return;
    PainterState state(p);
    if (sp.fillMethod == FillMethod::Horizontal && amount < 1) {
        // The filled part is a pill of its own (clipped when shorter than it is tall).
        const float shown = w * amount, pill = std::max(shown, std::min(w, h));
        p.BeginPath();
        p.Rect(-w / 2, -h / 2, shown, h);
        p.Clip();
        p.BeginPath();
        p.RoundedRect(-w / 2, -h / 2, pill, h, std::min(pill, h) / 2);
        p.Fill(sp.color);
        return;
    }
    if (amount < 1) {
        p.BeginPath();
        switch (sp.fillMethod) {
            case FillMethod::Horizontal:
                p.Rect(-w / 2, -h / 2, w * amount, h);
                break;
            case FillMethod::Vertical:  // from the bottom up
                p.Rect(-w / 2, h / 2 - h * amount, w, h * amount);
                break;
            case FillMethod::Radial: {  // clockwise from the top
                const float radius = std::hypot(w, h);
                p.MoveTo({0, 0});
                p.Arc({0, 0}, radius, -kPi / 2, -kPi / 2 + 2 * kPi * amount);
                p.ClosePath();
                break;
            }
        }
        p.Clip();
    }
    p.BeginPath();
    p.RoundedRect(-w / 2, -h / 2, w, h, std::min(w, h) / 2);
    p.Fill(sp.color);
}

// ---- Art in a unit box: the painter is scaled so the box's shorter side is 1 ----
class UnitBox {
public:
    UnitBox(Painter& p, Vec2 size) : state_(p) {
        const float s = std::min(std::abs(size.x), std::abs(size.y));
        p.Scale(s, s);
    }

private:
    PainterState state_;
};

constexpr float kS = kIconStroke;

// The head of a line-drawn arrow: a chevron at `tip` opening back along `direction`.
void Chevron(Painter& p, Vec2 tip, Vec2 direction, float length) {
    const Vec2 d = Normalised(direction);
    const Vec2 n{-d.y, d.x};
    p.MoveTo(tip - d * length + n * length);
    p.LineTo(tip);
    p.LineTo(tip - d * length - n * length);
}

void IconReset(Painter& p, Color c) {
    const Vec2 centre{0, 0.03f};
    constexpr float r = 0.3f;
    const float from = -kPi / 2 + 0.45f, to = -kPi / 2 + 2 * kPi - 0.2f;
    p.BeginPath();
    p.MoveTo(Polar(centre, r, from));
    p.Arc(centre, r, from, to);
    const Vec2 tip = Polar(centre, r, to);
    const Vec2 tangent{-std::sin(to), std::cos(to)};
    Chevron(p, tip + tangent * 0.02f, tangent, 0.13f);
    p.Stroke(c, Line(kS));
}

// ---- The art as data ----
// A drawing is a list of words, each an operation followed by its numbers, walked by Run. A
// number is a coefficient times one of the drawing's values: 1, the box's width, its height,
// the smaller of the two, or a value the drawing made before (Let: the sum of two numbers), so
// the numbers come out as the arithmetic written out would give them.
enum Value : std::uint8_t { kOne, kW, kH, kMin, kV0 };
constexpr int kValues = 24;

enum class Op : std::uint8_t {
    Begin, Move, Line, Cubic, Arc, ArcCcw, Close,
    Rect, RoundRect, RoundRect4, Circle, Ellipse,
    Polygon,  // rounded: corner radius, then the count of points (the word's argument) points
    Star, Heart, Plus, ArrowRing, Chevron,
    Fill, FillEvenOdd, Stroke,  // the paint's index in the word's argument; Stroke: the width
    Save, Restore, Clip,
    Let,  // the value in the argument = the next two numbers added
};
constexpr std::uint8_t kOpBase = 32;

// Packed: five bytes a word in the download, not eight.
struct [[gnu::packed]] Word {
    float k = 0;
    std::uint8_t v = kOne;
};

// An operation word, with its small argument.
constexpr Word O(Op op, int arg = 0) {
    return {static_cast<float>(arg), static_cast<std::uint8_t>(kOpBase + static_cast<int>(op))};
}
constexpr Word K(float k) { return {k, kOne}; }
constexpr Word W(float k) { return {k, kW}; }
constexpr Word H(float k) { return {k, kH}; }
constexpr Word M(float k) { return {k, kMin}; }
constexpr Word V(int i, float k = 1) { return {k, static_cast<std::uint8_t>(kV0 + i)}; }

// The colours a drawing paints with, from the sprite's colour.
enum class PaintKind : std::uint8_t { Own, Tinted, Faded, Shaded, ShadedFaded, Dark };
struct Paint {
    PaintKind kind = PaintKind::Own;
    Color art{};  // Tinted: the art's colour; Dark: the colour (its alpha times the sprite's)
    float f = 1, g = 1;
};
constexpr Paint kOwn{};
constexpr Paint Tinted(unsigned rgb, float a = 1) { return {PaintKind::Tinted, Hex(rgb, a)}; }
constexpr Paint Faded(float f) { return {PaintKind::Faded, {}, f}; }
constexpr Paint Shaded(float f) { return {PaintKind::Shaded, {}, f}; }
constexpr Paint ShadedFaded(float f, float g) { return {PaintKind::ShadedFaded, {}, f, g}; }
constexpr Paint Dark(float r, float g, float b, float a) { return {PaintKind::Dark, {r, g, b, a}}; }

Color PaintColor(const Paint& paint, Color c) {
    switch (paint.kind) {
        case PaintKind::Own: break;
        case PaintKind::Tinted: return Tint(paint.art, c);
        case PaintKind::Faded: return Fade(c, paint.f);
        case PaintKind::Shaded: return Shade(c, paint.f);
        case PaintKind::ShadedFaded: return Fade(Shade(c, paint.f), paint.g);
        case PaintKind::Dark: return Color(paint.art.r, paint.art.g, paint.art.b, paint.art.a * c.a);
    }
    return c;
}

struct Art {
    const Word* words = nullptr;
    std::size_t count = 0;
    const Paint* paints = nullptr;
};

void Run(Painter& p, const SpriteParams& sp, const Art& art) {
    std::array<float, kValues> val{};
    val[kOne] = 1;
    val[kW] = sp.size.x;
    val[kH] = sp.size.y;
    val[kMin] = std::min(sp.size.x, sp.size.y);
    std::size_t i = 0;
    auto num = [&] {
        if (i >= art.count) return 0.0f;
        const Word& w = art.words[i++];
        return w.k * val[w.v < kValues ? w.v : 0];
    };
    auto point = [&] {
        const float x = num();
        return Vec2{x, num()};
    };
    std::array<Vec2, 12> pts{};
    while (i < art.count) {
        const Word& w = art.words[i++];
        const int arg = static_cast<int>(w.k);
        switch (static_cast<Op>(w.v - kOpBase)) {
            case Op::Begin: p.BeginPath(); break;
            case Op::Move: p.MoveTo(point()); break;
            case Op::Line: p.LineTo(point()); break;
            case Op::Cubic: {
                const Vec2 c1 = point(), c2 = point();
                p.CubicTo(c1, c2, point());
                break;
            }
            case Op::Arc:
            case Op::ArcCcw: {
                const Vec2 c = point();
                const float r = num(), from = num();
                p.Arc(c, r, from, num(), w.v - kOpBase == static_cast<int>(Op::ArcCcw));
                break;
            }
            case Op::Close: p.ClosePath(); break;
            case Op::Rect:
            case Op::RoundRect:
            case Op::RoundRect4: {
                const float x = num(), y = num(), width = num(), height = num();
                if (w.v - kOpBase == static_cast<int>(Op::Rect)) {
                    p.Rect(x, y, width, height);
                    break;
                }
                CornerRadii radii{};
                radii[0] = num();
                if (w.v - kOpBase == static_cast<int>(Op::RoundRect)) {
                    radii = {radii[0], radii[0], radii[0], radii[0]};
                } else {
                    for (std::size_t r = 1; r < 4; ++r) radii[r] = num();
                }
                p.RoundedRect(x, y, width, height, radii);
                break;
            }
            case Op::Circle: {
                const Vec2 c = point();
                p.Circle(c, num());
                break;
            }
            case Op::Ellipse: {
                const Vec2 c = point();
                const float rx = num();
                p.Ellipse(c, rx, num());
                break;
            }
            case Op::Polygon: {
                const float radius = num();
                const int n = std::clamp(arg, 0, static_cast<int>(pts.size()));
                for (int k = 0; k < n; ++k) pts[static_cast<std::size_t>(k)] = point();
                RoundedPolygon(p, pts.data(), n, radius);
                break;
            }
            case Op::Star: {
                const Vec2 c = point();
                const float outer = num(), inner = num();
                StarPath(p, c, outer, inner, num());
                break;
            }
            case Op::Heart: {
                const Vec2 c = point();
                HeartPath(p, c, num());
                break;
            }
            case Op::Plus: {
                const Vec2 c = point();
                const float arm = num();
                PlusPath(p, c, arm, num());
                break;
            }
            case Op::ArrowRing: {
                const Vec2 c = point();
                const float radius = num(), thickness = num(), from = num();
                ArrowRingPath(p, c, radius, thickness, from, num());
                break;
            }
            case Op::Chevron: {
                const Vec2 tip = point(), direction = point();
                Chevron(p, tip, direction, num());
                break;
            }
            case Op::Fill: p.Fill(PaintColor(art.paints[arg], sp.color)); break;
            case Op::FillEvenOdd: p.Fill(PaintColor(art.paints[arg], sp.color), FillRule::EvenOdd); break;
            case Op::Stroke: p.Stroke(PaintColor(art.paints[arg], sp.color), Line(num())); break;
            case Op::Save: p.Save(); break;
            case Op::Restore: p.Restore(); break;
            case Op::Clip: p.Clip(); break;
            case Op::Let: {
                const float a = num();
                val[static_cast<std::size_t>(std::clamp(kV0 + arg, 0, kValues - 1))] = a + num();
                break;
            }
        }
    }
}

// Shorthands for the tables.
constexpr Word kBegin = O(Op::Begin);
constexpr Word kClose = O(Op::Close);
constexpr Word kFill = O(Op::Fill);
constexpr Word kFillEvenOdd = O(Op::FillEvenOdd);
constexpr Word kMove = O(Op::Move);
constexpr Word kLine = O(Op::Line);
constexpr Word kRect = O(Op::Rect);
constexpr Word kRoundRect = O(Op::RoundRect);
constexpr Word kRoundRect4 = O(Op::RoundRect4);
constexpr Word kCircle = O(Op::Circle);
constexpr Word kEllipse = O(Op::Ellipse);
constexpr Word kStarPath = O(Op::Star);
constexpr Word kArc = O(Op::Arc);
constexpr Word kArcCcw = O(Op::ArcCcw);
constexpr Word kCubic = O(Op::Cubic);
constexpr Word Stroke(int paint = 0) { return O(Op::Stroke, paint); }
constexpr Word Fill(int paint) { return O(Op::Fill, paint); }
constexpr Word Let(int value) { return O(Op::Let, value); }
constexpr Word Polygon(int count) { return O(Op::Polygon, count); }
// A box from its centre: -w/2, -h/2, w, h.
#define MT_BOX W(-0.5f), H(-0.5f), W(1), H(1)

// ---- Box art: drawn in the sprite's own box ----

constexpr Paint kOwnPaints[] = {kOwn};

constexpr Word kConnector[] = {kBegin, kRoundRect, MT_BOX, M(0.3f), kFill};

// A soft-edged rounded square: layers growing outwards, each fainter.
#define MT_SHADOW_LAYER(grow)                                                                  \
    Let(0), W(1), M(grow), Let(1), H(1), M(grow), kBegin, kRoundRect, V(0, -0.5f), V(1, -0.5f), \
        V(0), V(1), M(kSquareRadius + (grow) / 2), kFill
constexpr Word kShadow[] = {MT_SHADOW_LAYER(0.10f), MT_SHADOW_LAYER(0.05f), MT_SHADOW_LAYER(0.0f)};
constexpr Paint kShadowPaints[] = {Faded(0.45f)};

constexpr float kPanelRadius = 0.4f;
// A soft drop shadow, then the panel and its faint outline.
#define MT_PANEL_SHADOW(grow)                                                                \
    Let(0), W(-0.5f), K(-(grow) / 2), Let(1), H(-0.5f), K(0.1f), Let(1), V(1), K(-(grow) / 2), \
        Let(2), W(1), K(grow), Let(3), H(1), K(grow), kBegin, kRoundRect, V(0), V(1), V(2),    \
        V(3), K(kPanelRadius + (grow) / 2), Fill(1)
constexpr Word kPanel[] = {MT_PANEL_SHADOW(0.16f), MT_PANEL_SHADOW(0.08f), kBegin, kRoundRect, MT_BOX,
                           K(kPanelRadius), Fill(0), Stroke(2), K(0.035f)};
constexpr Paint kPanelPaints[] = {kOwn, Dark(0.18f, 0.11f, 0.06f, 0.07f), ShadedFaded(0.72f, 0.45f)};

// t: the frame's line, 0.02 of the shorter side and 0.03.
constexpr Word kFrame[] = {
    Let(0), M(0.02f), K(0.03f),                                 // t
    Let(1), H(-0.5f), K(0.08f), kBegin, kRoundRect, W(-0.5f), V(1), W(1), H(1), K(0.38f), Fill(0),
    Let(1), W(-0.5f), V(0, 0.5f),                               // -w/2 + t/2
    Let(2), H(-0.5f), V(0, 0.5f),                               // -h/2 + t/2
    Let(3), W(1), V(0, -1), Let(4), H(1), V(0, -1),             // w - t, h - t
    kBegin, kRoundRect, V(1), V(2), V(3), V(4), K(0.36f), Fill(1), Stroke(2), V(0)};
constexpr Paint kFramePaints[] = {Dark(0.18f, 0.11f, 0.06f, 0.10f), Faded(0.9f), Shaded(0.8f)};

// A pill with a darker lip under it, so it reads as something to press.
constexpr Word kButton[] = {
    Let(0), H(0.07f), K(0.02f),  // the lip
    Let(1), H(-0.5f), V(0), Let(2), H(1), V(0, -1),
    kBegin, kRoundRect, W(-0.5f), V(1), W(1), V(2), V(2, 0.5f), Fill(1),
    kBegin, kRoundRect, W(-0.5f), H(-0.5f), W(1), V(2), V(2, 0.5f), Fill(0)};
constexpr Paint kButtonPaints[] = {kOwn, Shaded(0.78f)};

constexpr Word kDivider[] = {kBegin, kRoundRect, MT_BOX, M(0.5f), kFill};
constexpr Paint kDividerPaints[] = {Faded(0.35f)};

// A treasure chest: a domed lid, gold straps and a dark plate on the front for the balance
// (the balance label sits just below the chest's centre). The seam between lid and body is
// 0.16 of the height above the centre.
constexpr Word kChest[] = {
    Let(0), M(0.035f), K(0),  // the line
    // Shadow on the ground.
    kBegin, kEllipse, K(0), H(0.47f), W(0.5f), H(0.06f), Fill(0),
    // Outline pass: the silhouette, stroked wide, then the parts filled over it.
    kBegin, kRoundRect4, W(-0.48f), H(-0.46f), W(0.96f), H(0.9f), W(0.26f), W(0.26f), W(0.08f), W(0.08f),
    Stroke(1), V(0, 2),
    // Body.
    Let(1), H(0.44f), H(0.16f),
    kBegin, kRoundRect4, W(-0.48f), H(-0.16f), W(0.96f), V(1), K(0), K(0), W(0.08f), W(0.08f), Fill(2),
    kBegin, kRect, W(-0.48f), H(0.34f), W(0.96f), H(0.06f), Fill(3),
    // Lid.
    Let(1), H(-0.16f), H(0.46f),
    kBegin, kRoundRect4, W(-0.48f), H(-0.46f), W(0.96f), V(1), W(0.26f), W(0.26f), K(0), K(0), Fill(4),
    kBegin, kRoundRect, W(-0.36f), H(-0.41f), W(0.72f), H(0.06f), H(0.03f), Fill(5),
    // Gold straps and the seam band.
    Let(1), W(-0.3f), W(-0.045f), kBegin, kRect, V(1), H(-0.41f), W(0.09f), H(0.85f), Fill(6),
    Let(1), W(0.3f), W(-0.045f), kBegin, kRect, V(1), H(-0.41f), W(0.09f), H(0.85f), Fill(6),
    Let(1), H(-0.16f), H(-0.035f), kBegin, kRect, W(-0.48f), V(1), W(0.96f), H(0.07f), Fill(6),
    // The plate.
    Let(1), W(0.62f), K(0), Let(2), H(0.32f), K(0), Let(3), H(0.04f), V(2, -0.5f),
    kBegin, kRoundRect, V(1, -0.5f), V(3), V(1), V(2), H(0.08f), Fill(8), Stroke(7), V(0, 0.8f),
    // Lock tab on the seam.
    Let(1), H(-0.16f), H(-0.09f),
    kBegin, kRoundRect, W(-0.07f), V(1), W(0.14f), H(0.1f), W(0.025f), Fill(6), Stroke(7), V(0, 0.6f)};
constexpr Paint kChestPaints[] = {Dark(0, 0, 0, 0.12f), Tinted(0x4E2A10), Tinted(0x9C5A2B),
                                  Tinted(0x6B3A18),     Tinted(0xB8703A), Tinted(0xD08A52, 0.7f),
                                  Tinted(0xF2B630),     Tinted(0xC98A12), Tinted(0x3F230E)};

// A pointing hand: the tip of the index finger at the centre, the hand below and right.
#define MT_HAND_PARTS                                                                         \
    kBegin, kRoundRect, W(-0.1f), K(0.0f), W(0.2f), H(0.36f), W(0.1f),    /* index finger */ \
        kRoundRect, W(0.07f), H(0.17f), W(0.17f), H(0.2f), W(0.085f),     /* middle */       \
        kRoundRect, W(0.2f), H(0.2f), W(0.16f), H(0.18f), W(0.08f),       /* ring */         \
        kRoundRect, W(0.32f), H(0.23f), W(0.14f), H(0.16f), W(0.07f),     /* little */       \
        kRoundRect4, W(-0.1f), H(0.27f), W(0.56f), H(0.23f), W(0.04f), W(0.04f), W(0.2f),    \
        W(0.16f),                                                         /* palm */         \
        kEllipse, W(-0.16f), H(0.33f), W(0.09f), H(0.08f)                 /* thumb */
constexpr Word kHand[] = {
    Let(0), W(0.06f), K(0),  // the line
    MT_HAND_PARTS, Stroke(1), V(0, 2), MT_HAND_PARTS, Fill(0),
    // Knuckle creases.
    kBegin, kMove, W(0.155f), H(0.25f), kLine, W(0.155f), H(0.31f),
    kMove, W(0.28f), H(0.27f), kLine, W(0.28f), H(0.32f),
    kMove, W(0.39f), H(0.29f), kLine, W(0.39f), H(0.33f), Stroke(2), V(0, 0.6f)};
constexpr Paint kHandPaints[] = {kOwn, Shaded(0.28f), ShadedFaded(0.28f, 0.55f)};

// The two offer pills, in their own box (wider than tall): the symbols are cut out.
constexpr Word kContinue[] = {kBegin, kRoundRect, MT_BOX, M(0.5f),
                              O(Op::Heart), W(-0.17f), H(0.02f), H(0.55f),
                              O(Op::Plus), W(0.17f), K(0), H(0.22f), H(0.07f), kFillEvenOdd};

// The arrow ring, and a calendar: its page cut out, the binding band and the day marks left
// standing (the calendar's centre at 0.17 of the width, 0.02 of the height).
#define MT_DAY(x, y) Let(9), V(x), H(-0.035f), Let(10), V(y), H(-0.035f), kRect, V(9), V(10), H(0.07f), H(0.07f)
constexpr Word kRetryDaily[] = {
    kBegin, kRoundRect, MT_BOX, M(0.5f),
    O(Op::ArrowRing), W(-0.17f), K(0), H(0.24f), H(0.085f), K(-kPi / 2 + 0.5f), K(-kPi / 2 + 2 * kPi - 0.3f),
    Let(0), W(0.17f), H(-0.25f),                // left: c.x - cw/2
    Let(1), H(0.48f), K(0), Let(2), H(0.02f), V(1, -0.5f),  // top: c.y - ch/2
    kRoundRect, V(0), V(2), H(0.5f), V(1), H(0.07f),
    Let(0), V(0), H(0.04f), Let(2), V(2), H(0.04f), Let(3), H(0.5f), H(-0.08f),
    kRoundRect, V(0), V(2), V(3), H(0.1f), H(0.03f),
    // The day marks, two rows of three.
    Let(0), W(0.17f), H(-0.14f), Let(1), H(0.14f), K(0),
    Let(2), V(0), H(0), Let(3), V(0), H(0.14f), Let(4), V(0), V(1, 2),
    Let(0), H(0.02f), H(0.02f), Let(5), V(0), H(0), Let(6), V(0), H(0.12f),
    MT_DAY(2, 5), MT_DAY(3, 5), MT_DAY(4, 5), MT_DAY(2, 6), MT_DAY(3, 6), MT_DAY(4, 6),
    kFillEvenOdd};

// ---- Art in a unit box ----

constexpr Word kStar[] = {kBegin, O(Op::Star), K(0), K(0.03f), K(0.5f), K(0.23f), K(0.05f), kFill};
constexpr Word kRing[] = {kBegin, kCircle, K(0), K(0), K(0.48f), Stroke(), K(0.035f)};
constexpr Word kTriangle[] = {kBegin, Polygon(3), K(0.1f), K(-0.32f), K(-0.42f), K(0.46f), K(0), K(-0.32f), K(0.42f), kFill};

// A coin face at (x, y) of radius r, in the coin paints.
#define MT_COIN_FACE(x, y, r)                                                                  \
    kBegin, kCircle, K(x), K(y), K(r), Fill(0),                                                \
        kBegin, kCircle, K(x), K((y) - 0.02f * (r)), K((r) * 0.86f), Fill(1),                  \
        kBegin, kCircle, K(x), K((y) - 0.02f * (r)), K((r) * 0.66f), Stroke(2), K(0.08f * (r)), \
        kBegin, kStarPath, K(x), K(y), K((r) * 0.38f), K((r) * 0.17f), K(0.04f * (r)), Fill(3),    \
        kBegin, kArc, K(x), K((y) - 0.02f * (r)), K((r) * 0.74f), K(kPi * 1.08f), K(kPi * 1.42f), \
        Stroke(4), K(0.1f * (r))
constexpr Word kCoin[] = {MT_COIN_FACE(0.0f, 0.0f, 0.48f)};
constexpr Paint kCoinPaints[] = {Tinted(0xC98A12), Tinted(0xF7C533), Tinted(0xE3A21C),
                                 Tinted(0xD98E12), Tinted(0xFFF3C4, 0.85f), Tinted(0xB57A10)};

// Three coins seen from the side, stacked, with one standing face-on behind them.
constexpr float kCoinRx = 0.34f, kCoinRy = 0.11f, kCoinThick = 0.09f;
#define MT_COIN_SIDE(i, shift)                                                                  \
    kBegin, kEllipse, K((shift) - 0.1f), K(0.34f - 0.15f * (i) + kCoinThick), K(kCoinRx), K(kCoinRy), \
        kRect, K((shift) - 0.1f - kCoinRx), K(0.34f - 0.15f * (i)), K(2 * kCoinRx), K(kCoinThick),   \
        Fill(5), kBegin, kEllipse, K((shift) - 0.1f), K(0.34f - 0.15f * (i)), K(kCoinRx), K(kCoinRy), \
        Fill(1), kBegin, kEllipse, K((shift) - 0.1f), K(0.34f - 0.15f * (i)), K(kCoinRx * 0.72f),     \
        K(kCoinRy * 0.6f), Stroke(2), K(0.025f)
constexpr Word kCoinStack[] = {MT_COIN_FACE(0.16f, -0.14f, 0.3f), MT_COIN_SIDE(0.0f, 0.02f),
                               MT_COIN_SIDE(1.0f, -0.04f), MT_COIN_SIDE(2.0f, 0.03f)};

// ---- Icons: one-colour glyphs in a unit box ----

// A disc with the play triangle cut out.
constexpr Word kIconPlay[] = {kBegin, kCircle, K(0), K(0), K(0.46f),
                              Polygon(3), K(0.05f), K(-0.12f), K(-0.2f), K(0.22f), K(0), K(-0.12f), K(0.2f),
                              kFillEvenOdd};

// A shopping cart: handle, basket, wheels.
constexpr Word kIconStore[] = {
    kBegin, kMove, K(-0.42f), K(-0.3f), kLine, K(-0.3f), K(-0.3f), kLine, K(-0.2f), K(0.12f),
    kLine, K(0.28f), K(0.12f), kLine, K(0.38f), K(-0.17f), kLine, K(-0.26f), K(-0.17f), Stroke(), K(kS),
    kBegin, kCircle, K(-0.15f), K(0.3f), K(0.075f), kCircle, K(0.23f), K(0.3f), K(0.075f), kFill};

#define MT_SPEAKER(dx)                                                                          \
    kBegin, Polygon(6), K(0.05f), K((dx) - 0.34f), K(-0.11f), K((dx) - 0.16f), K(-0.11f),       \
        K((dx) + 0.04f), K(-0.3f), K((dx) + 0.04f), K(0.3f), K((dx) - 0.16f), K(0.11f),          \
        K((dx) - 0.34f), K(0.11f), kFill
constexpr Word kIconSoundOn[] = {MT_SPEAKER(-0.04f),
                                 kBegin, kArc, K(0.0f), K(0), K(0.17f), K(-0.8f), K(0.8f), Stroke(), K(kS),
                                 kBegin, kArc, K(0.0f), K(0), K(0.32f), K(-0.85f), K(0.85f), Stroke(), K(kS)};
constexpr Word kIconSoundOff[] = {MT_SPEAKER(-0.06f), kBegin,
                                  kMove, K(0.13f), K(-0.11f), kLine, K(0.35f), K(0.11f),
                                  kMove, K(0.13f), K(0.11f), kLine, K(0.35f), K(-0.11f), Stroke(), K(kS)};

// A crescent (the disc minus a shifted disc, clipped to the first, even-odd) and a small
// four-pointed sparkle.
constexpr float kMoonX = -0.04f, kMoonY = 0.04f, kMoonR = 0.36f, kSparkX = 0.26f, kSparkY = -0.27f;
constexpr Word kIconNight[] = {
    O(Op::Save), kBegin, kCircle, K(kMoonX), K(kMoonY), K(kMoonR), O(Op::Clip),
    kBegin, kCircle, K(kMoonX), K(kMoonY), K(kMoonR), kCircle, K(kMoonX + 0.2f), K(kMoonY - 0.14f), K(0.3f),
    kFillEvenOdd, O(Op::Restore),
    kBegin, Polygon(8), K(0.012f),
    K(kSparkX), K(kSparkY - 0.13f), K(kSparkX + 0.035f), K(kSparkY - 0.035f),
    K(kSparkX + 0.13f), K(kSparkY), K(kSparkX + 0.035f), K(kSparkY + 0.035f),
    K(kSparkX), K(kSparkY + 0.13f), K(kSparkX - 0.035f), K(kSparkY + 0.035f),
    K(kSparkX - 0.13f), K(kSparkY), K(kSparkX - 0.035f), K(kSparkY - 0.035f), kFill};

constexpr Word kIconHelp[] = {
    kBegin, kCircle, K(0), K(0), K(0.41f), Stroke(), K(kS),
    kBegin, kMove, K(-0.12f), K(-0.08f), kArc, K(0), K(-0.08f), K(0.12f), K(kPi), K(2.3f * kPi),
    kLine, K(0), K(0.05f), kLine, K(0), K(0.09f), Stroke(), K(kS),
    kBegin, kCircle, K(0), K(0.21f), K(0.055f), kFill};

constexpr Word kIconLeaderboard[] = {
    kBegin, kRoundRect, K(-0.38f), K(0.02f), K(0.22f), K(0.34f), K(0.05f),
    kRoundRect, K(-0.11f), K(-0.16f), K(0.22f), K(0.52f), K(0.05f),
    kRoundRect, K(0.16f), K(0.12f), K(0.22f), K(0.24f), K(0.05f), kFill,
    kBegin, kStarPath, K(0), K(-0.34f), K(0.12f), K(0.055f), K(0.015f), kFill};

// Pole and flag as one outline.
constexpr float kPoleX = -0.24f, kPoleHalf = kS / 2;
constexpr Word kIconGoal[] = {
    kBegin, kRoundRect, K(kPoleX - kPoleHalf), K(-0.4f), K(kS), K(0.8f), K(kPoleHalf),
    kMove, K(kPoleX + kPoleHalf), K(-0.37f), kCubic, K(-0.04f), K(-0.47f), K(0.1f), K(-0.27f), K(0.36f), K(-0.36f),
    kLine, K(0.36f), K(0.0f), kCubic, K(0.1f), K(0.09f), K(-0.04f), K(-0.11f), K(kPoleX + kPoleHalf), K(-0.01f),
    kClose, kFill};

// Home: a house with a door, one line.
constexpr Word kIconBack[] = {
    kBegin, kMove, K(-0.38f), K(-0.02f), kLine, K(0), K(-0.36f), kLine, K(0.38f), K(-0.02f),
    kMove, K(-0.26f), K(-0.12f), kLine, K(-0.26f), K(0.34f), kLine, K(-0.08f), K(0.34f),
    kLine, K(-0.08f), K(0.18f), kArc, K(0), K(0.18f), K(0.08f), K(kPi), K(2 * kPi),
    kLine, K(0.08f), K(0.34f), kLine, K(0.26f), K(0.34f), kLine, K(0.26f), K(-0.12f), Stroke(), K(kS)};

constexpr Word kIconUndo[] = {
    kBegin, kMove, K(-0.16f), K(0.3f), kLine, K(0.06f), K(0.3f),
    kArcCcw, K(0.06f), K(0.09f), K(0.21f), K(kPi / 2), K(-kPi / 2), kLine, K(-0.34f), K(-0.12f),
    O(Op::Chevron), K(-0.34f), K(-0.12f), K(-1), K(0), K(0.13f), Stroke(), K(kS)};

constexpr Word kIconGo[] = {
    kBegin, kCircle, K(0), K(0), K(0.41f), Stroke(), K(kS),
    kBegin, kMove, K(-0.18f), K(0.01f), kLine, K(-0.05f), K(0.14f), kLine, K(0.2f), K(-0.12f),
    Stroke(), K(kS * 1.1f)};

constexpr Word kIconClose[] = {
    kBegin, kMove, K(-0.26f), K(-0.26f), kLine, K(0.26f), K(0.26f),
    kMove, K(-0.26f), K(0.26f), kLine, K(0.26f), K(-0.26f), Stroke(), K(kS * 1.3f)};

#undef MT_BOX
#undef MT_SHADOW_LAYER
#undef MT_PANEL_SHADOW
#undef MT_HAND_PARTS
#undef MT_DAY
#undef MT_COIN_FACE
#undef MT_COIN_SIDE
#undef MT_SPEAKER

using BoxArt = void (*)(Painter&, const SpriteParams&);
using UnitIcon = void (*)(Painter&, Color);

enum SpriteFlags : std::uint8_t {
    kUnitBox = 1,  // drawn in a unit box
    kLayered = 2,  // drawn in overlapping parts
};

struct SpriteEntry {
    std::string_view name;
    Art art{};               // its drawing as data, or
    BoxArt code = nullptr;   // drawn by code in its own box, or
    UnitIcon icon = nullptr; // drawn by code in a unit box
    std::uint8_t flags = 0;
};

template <std::size_t N>
constexpr Art ArtOf(const Word (&words)[N], const Paint* paints = kOwnPaints) {
    return {words, N, paints};
}

void NoArt(Painter&, const SpriteParams&) {}

constexpr std::uint8_t kIcon = kUnitBox | kLayered;

const std::array<SpriteEntry, 33>& Entries() {
    static constexpr std::array<SpriteEntry, 33> entries = {{
        {"square", {}, DrawSquare},
        {"connector", ArtOf(kConnector)},
        {"shadow", ArtOf(kShadow, kShadowPaints)},
        {"background", {}, DrawBackground},
        {"gradient", {}, DrawGradient},
        {"panel", ArtOf(kPanel, kPanelPaints), nullptr, nullptr, kLayered},
        {"frame", ArtOf(kFrame, kFramePaints), nullptr, nullptr, kLayered},
        {"button", ArtOf(kButton, kButtonPaints), nullptr, nullptr, kLayered},
        {"bar", {}, DrawBar},
        {"star", ArtOf(kStar), nullptr, nullptr, kUnitBox},
        {"coin", ArtOf(kCoin, kCoinPaints), nullptr, nullptr, kIcon},
        {"coin_stack", ArtOf(kCoinStack, kCoinPaints), nullptr, nullptr, kIcon},
        {"chest", ArtOf(kChest, kChestPaints), nullptr, nullptr, kLayered},
        {"ring", ArtOf(kRing), nullptr, nullptr, kUnitBox},
        {"triangle", ArtOf(kTriangle), nullptr, nullptr, kUnitBox},
        {"hand", ArtOf(kHand, kHandPaints), nullptr, nullptr, kLayered},
        {"divider", ArtOf(kDivider, kDividerPaints)},
        {"icon_play", ArtOf(kIconPlay), nullptr, nullptr, kIcon},
        {"icon_store", ArtOf(kIconStore), nullptr, nullptr, kIcon},
        {"icon_sound_on", ArtOf(kIconSoundOn), nullptr, nullptr, kIcon},
        {"icon_sound_off", ArtOf(kIconSoundOff), nullptr, nullptr, kIcon},
        {"icon_night", ArtOf(kIconNight), nullptr, nullptr, kIcon},
        {"icon_help", ArtOf(kIconHelp), nullptr, nullptr, kIcon},
        {"icon_leaderboard", ArtOf(kIconLeaderboard), nullptr, nullptr, kIcon},
        {"icon_goal", ArtOf(kIconGoal), nullptr, nullptr, kIcon},
        {"icon_reset", {}, nullptr, IconReset, kIcon},
        {"icon_back", ArtOf(kIconBack), nullptr, nullptr, kIcon},
        {"icon_undo", ArtOf(kIconUndo), nullptr, nullptr, kIcon},
        {"icon_go", ArtOf(kIconGo), nullptr, nullptr, kIcon},
        {"icon_continue", ArtOf(kContinue), nullptr, nullptr, kLayered},
        {"icon_retry_daily", ArtOf(kRetryDaily), nullptr, nullptr, kLayered},
        {"icon_close", ArtOf(kIconClose), nullptr, nullptr, kIcon},
        {"icon_blank", {}, NoArt},
    }};
    return entries;
}

const SpriteEntry* FindEntry(std::string_view name) {
    for (const SpriteEntry& e : Entries()) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

void DrawEntry(Painter& painter, const SpriteEntry& entry, const SpriteParams& params) {
    if (entry.art.words) {
        Run(painter, params, entry.art);
    } else if (entry.code) {
        entry.code(painter, params);
    } else if (entry.icon) {
        entry.icon(painter, params.color);
    }
}

}  // namespace

bool DrawSprite(Painter& painter, std::string_view name, const SpriteParams& params) {
    const SpriteEntry* entry = FindEntry(name);
    if (!entry) {
        SpriteParams plain = params;
        plain.material = nullptr;
        DrawSquare(painter, plain);
        return false;
    }
    if (entry->flags & kUnitBox) {
        UnitBox box(painter, params.size);
        DrawEntry(painter, *entry, params);
    } else {
        DrawEntry(painter, *entry, params);
    }
    return true;
}

const std::vector<std::string_view>& SpriteNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const SpriteEntry& e : Entries()) out.push_back(e.name);
        return out;
    }();
    return names;
}

bool IsKnownSprite(std::string_view name) { return FindEntry(name) != nullptr; }

bool BackdropEdgeColors(std::string_view name, const SpriteParams& params, Color& top, Color& bottom) {
    if (name == "background") {
        top = bottom = params.color;
        return true;
    }
    if (name == "gradient") {
        bottom = GradientViolet(params);
        top = Fade(bottom, 0);
        return true;
    }
    return false;
}

bool IsLayeredSprite(std::string_view name) {
    const SpriteEntry* entry = FindEntry(name);
    return entry && (entry->flags & kLayered) != 0;
}

}  // namespace mt
