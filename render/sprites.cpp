#include "render/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// ---- The shapes ----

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

void DrawConnector(Painter& p, const SpriteParams& sp) {
    const float r = 0.3f * std::min(sp.size.x, sp.size.y);
    FillRoundedBox(p, sp.size, {r, r, r, r}, sp.color);
}

// A soft-edged rounded square: layers growing outwards, each fainter.
void DrawShadow(Painter& p, const SpriteParams& sp) {
    const float side = std::min(sp.size.x, sp.size.y);
    constexpr std::array<float, 3> kGrow = {0.10f, 0.05f, 0.0f};
    for (float grow : kGrow) {
        const Vec2 s{sp.size.x + grow * side, sp.size.y + grow * side};
        const float r = (kSquareRadius + grow / 2) * side;
        FillRoundedBox(p, s, {r, r, r, r}, Fade(sp.color, 0.45f));
    }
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

void DrawPanel(Painter& p, const SpriteParams& sp) {
    constexpr float kRadius = 0.4f;
    const float w = sp.size.x, h = sp.size.y;
    // A soft drop shadow, then the panel and its faint outline.
    for (float grow : {0.16f, 0.08f}) {
        p.BeginPath();
        p.RoundedRect(-w / 2 - grow / 2, -h / 2 + 0.1f - grow / 2, w + grow, h + grow,
                      kRadius + grow / 2);
        p.Fill(Color(0.18f, 0.11f, 0.06f, 0.07f * sp.color.a));
    }
    p.BeginPath();
    p.RoundedRect(-w / 2, -h / 2, w, h, kRadius);
    p.Fill(sp.color);
    p.Stroke(Fade(Shade(sp.color, 0.72f), 0.45f), Line(0.035f));
}

void DrawFrame(Painter& p, const SpriteParams& sp) {
    const float w = sp.size.x, h = sp.size.y;
    const float t = 0.02f * std::min(w, h) + 0.03f;
    p.BeginPath();
    p.RoundedRect(-w / 2, -h / 2 + 0.08f, w, h, 0.38f);
    p.Fill(Color(0.18f, 0.11f, 0.06f, 0.10f * sp.color.a));
    p.BeginPath();
    p.RoundedRect(-w / 2 + t / 2, -h / 2 + t / 2, w - t, h - t, 0.36f);
    p.Fill(Fade(sp.color, 0.9f));
    p.Stroke(Shade(sp.color, 0.8f), Line(t));
}

// A pill with a darker lip under it, so it reads as something to press.
void DrawButton(Painter& p, const SpriteParams& sp) {
    const float w = sp.size.x, h = sp.size.y;
    const float lip = 0.07f * h + 0.02f;
    p.BeginPath();
    p.RoundedRect(-w / 2, -h / 2 + lip, w, h - lip, (h - lip) / 2);
    p.Fill(Shade(sp.color, 0.78f));
    p.BeginPath();
    p.RoundedRect(-w / 2, -h / 2, w, h - lip, (h - lip) / 2);
    p.Fill(sp.color);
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

void DrawDivider(Painter& p, const SpriteParams& sp) {
    const float w = sp.size.x, h = sp.size.y;
    p.BeginPath();
    p.RoundedRect(-w / 2, -h / 2, w, h, std::min(w, h) / 2);
    p.Fill(Fade(sp.color, 0.35f));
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

void DrawStar(Painter& p, const SpriteParams& sp) {
    UnitBox box(p, sp.size);
    p.BeginPath();
    StarPath(p, {0, 0.03f}, 0.5f, 0.23f, 0.05f);
    p.Fill(sp.color);
}

void DrawRing(Painter& p, const SpriteParams& sp) {
    UnitBox box(p, sp.size);
    p.BeginPath();
    p.Circle({0, 0}, 0.48f);
    p.Stroke(sp.color, Line(0.035f));
}

void DrawTriangle(Painter& p, const SpriteParams& sp) {
    UnitBox box(p, sp.size);
    const std::array<Vec2, 3> pts = {Vec2{-0.32f, -0.42f}, Vec2{0.46f, 0}, Vec2{-0.32f, 0.42f}};
    p.BeginPath();
    RoundedPolygon(p, pts.data(), 3, 0.1f);
    p.Fill(sp.color);
}

void CoinFace(Painter& p, Vec2 c, float r, Color tint) {
    p.BeginPath();
    p.Circle(c, r);
    p.Fill(Tint(Hex(0xC98A12), tint));
    p.BeginPath();
    p.Circle({c.x, c.y - 0.02f * r}, r * 0.86f);
    p.Fill(Tint(Hex(0xF7C533), tint));
    p.BeginPath();
    p.Circle({c.x, c.y - 0.02f * r}, r * 0.66f);
    p.Stroke(Tint(Hex(0xE3A21C), tint), Line(0.08f * r));
    p.BeginPath();
    StarPath(p, {c.x, c.y}, r * 0.38f, r * 0.17f, 0.04f * r);
    p.Fill(Tint(Hex(0xD98E12), tint));
    p.BeginPath();
    p.Arc({c.x, c.y - 0.02f * r}, r * 0.74f, kPi * 1.08f, kPi * 1.42f);
    p.Stroke(Tint(Hex(0xFFF3C4, 0.85f), tint), Line(0.1f * r));
}

void DrawCoin(Painter& p, const SpriteParams& sp) {
    UnitBox box(p, sp.size);
    CoinFace(p, {0, 0}, 0.48f, sp.color);
}

// Three coins seen from the side, stacked, with one standing face-on behind them.
void DrawCoinStack(Painter& p, const SpriteParams& sp) {
    UnitBox box(p, sp.size);
    CoinFace(p, {0.16f, -0.14f}, 0.3f, sp.color);
    const Color edge = Tint(Hex(0xB57A10), sp.color);
    const Color top = Tint(Hex(0xF7C533), sp.color);
    const Color rim = Tint(Hex(0xE3A21C), sp.color);
    constexpr std::array<float, 3> kShift = {0.02f, -0.04f, 0.03f};
    for (int i = 0; i < 3; ++i) {
        const float y = 0.34f - 0.15f * static_cast<float>(i);
        const float x = kShift[static_cast<std::size_t>(i)] - 0.1f;
        constexpr float rx = 0.34f, ry = 0.11f, thick = 0.09f;
        p.BeginPath();
        p.Ellipse({x, y + thick}, rx, ry);
        p.Rect(x - rx, y, 2 * rx, thick);
        p.Fill(edge);
        p.BeginPath();
        p.Ellipse({x, y}, rx, ry);
        p.Fill(top);
        p.BeginPath();
        p.Ellipse({x, y}, rx * 0.72f, ry * 0.6f);
        p.Stroke(rim, Line(0.025f));
    }
}

// A treasure chest: a domed lid, gold straps and a dark plate on the front for the balance
// (the balance label sits just below the chest's centre).
void DrawChest(Painter& p, const SpriteParams& sp) {
    const float w = sp.size.x, h = sp.size.y;
    const Color wood = Tint(Hex(0x9C5A2B), sp.color);
    const Color woodLight = Tint(Hex(0xB8703A), sp.color);
    const Color woodDark = Tint(Hex(0x6B3A18), sp.color);
    const Color gold = Tint(Hex(0xF2B630), sp.color);
    const Color goldDark = Tint(Hex(0xC98A12), sp.color);
    const Color outline = Tint(Hex(0x4E2A10), sp.color);
    const float seam = -0.16f * h;
    const float line = 0.035f * std::min(w, h);

    // Shadow on the ground.
    p.BeginPath();
    p.Ellipse({0, 0.47f * h}, 0.5f * w, 0.06f * h);
    p.Fill(Color(0, 0, 0, 0.12f * sp.color.a));
    // Outline pass: the silhouette, stroked wide, then the parts filled over it.
    p.BeginPath();
    p.RoundedRect(-0.48f * w, -0.46f * h, 0.96f * w, 0.9f * h,
                  CornerRadii{0.26f * w, 0.26f * w, 0.08f * w, 0.08f * w});
    p.Stroke(outline, Line(2 * line));
    // Body.
    p.BeginPath();
    p.RoundedRect(-0.48f * w, seam, 0.96f * w, 0.44f * h - seam,
                  CornerRadii{0, 0, 0.08f * w, 0.08f * w});
    p.Fill(wood);
    p.BeginPath();
    p.Rect(-0.48f * w, 0.34f * h, 0.96f * w, 0.06f * h);
    p.Fill(woodDark);
    // Lid.
    p.BeginPath();
    p.RoundedRect(-0.48f * w, -0.46f * h, 0.96f * w, seam + 0.46f * h,
                  CornerRadii{0.26f * w, 0.26f * w, 0, 0});
    p.Fill(woodLight);
    p.BeginPath();
    p.RoundedRect(-0.36f * w, -0.41f * h, 0.72f * w, 0.06f * h, 0.03f * h);
    p.Fill(Tint(Hex(0xD08A52, 0.7f), sp.color));
    // Gold straps and the seam band.
    for (float x : {-0.3f * w, 0.3f * w}) {
        p.BeginPath();
        p.Rect(x - 0.045f * w, -0.41f * h, 0.09f * w, 0.85f * h);
        p.Fill(gold);
    }
    p.BeginPath();
    p.Rect(-0.48f * w, seam - 0.035f * h, 0.96f * w, 0.07f * h);
    p.Fill(gold);
    // The plate.
    const float plateW = 0.62f * w, plateH = 0.32f * h, plateY = 0.04f * h;
    p.BeginPath();
    p.RoundedRect(-plateW / 2, plateY - plateH / 2, plateW, plateH, 0.08f * h);
    p.Fill(Tint(Hex(0x3F230E), sp.color));
    p.Stroke(goldDark, Line(line * 0.8f));
    // Lock tab on the seam.
    p.BeginPath();
    p.RoundedRect(-0.07f * w, seam - 0.09f * h, 0.14f * w, 0.1f * h, 0.025f * w);
    p.Fill(gold);
    p.Stroke(goldDark, Line(line * 0.6f));
}

// A pointing hand: the tip of the index finger at the centre, the hand below and right.
void DrawHand(Painter& p, const SpriteParams& sp) {
    const float w = sp.size.x, h = sp.size.y;
    const Color skin = sp.color;
    const Color outline = Shade(sp.color, 0.28f);
    const float line = 0.06f * w;
    auto parts = [&]() {
        p.BeginPath();
        p.RoundedRect(-0.1f * w, 0.0f, 0.2f * w, 0.36f * h, 0.1f * w);  // index finger
        p.RoundedRect(0.07f * w, 0.17f * h, 0.17f * w, 0.2f * h, 0.085f * w);  // middle
        p.RoundedRect(0.2f * w, 0.2f * h, 0.16f * w, 0.18f * h, 0.08f * w);   // ring
        p.RoundedRect(0.32f * w, 0.23f * h, 0.14f * w, 0.16f * h, 0.07f * w);  // little
        p.RoundedRect(-0.1f * w, 0.27f * h, 0.56f * w, 0.23f * h,
                      CornerRadii{0.04f * w, 0.04f * w, 0.2f * w, 0.16f * w});  // palm
        p.Ellipse({-0.16f * w, 0.33f * h}, 0.09f * w, 0.08f * h);  // thumb
    };
    parts();
    p.Stroke(outline, Line(2 * line));
    parts();
    p.Fill(skin);
    // Knuckle creases.
    p.BeginPath();
    p.Line({0.155f * w, 0.25f * h}, {0.155f * w, 0.31f * h});
    p.Line({0.28f * w, 0.27f * h}, {0.28f * w, 0.32f * h});
    p.Line({0.39f * w, 0.29f * h}, {0.39f * w, 0.33f * h});
    p.Stroke(Fade(outline, 0.55f), Line(line * 0.6f));
}

// ---- Icons: one-colour glyphs in a unit box ----
constexpr float kS = kIconStroke;

void IconPlay(Painter& p, Color c) {
    // A disc with the play triangle cut out.
    p.BeginPath();
    p.Circle({0, 0}, 0.46f);
    const std::array<Vec2, 3> tri = {Vec2{-0.12f, -0.2f}, Vec2{0.22f, 0}, Vec2{-0.12f, 0.2f}};
    RoundedPolygon(p, tri.data(), 3, 0.05f);
    p.Fill(c, FillRule::EvenOdd);
}

void IconStore(Painter& p, Color c) {
    // A shopping cart: handle, basket, wheels.
    p.BeginPath();
    p.MoveTo({-0.42f, -0.3f});
    p.LineTo({-0.3f, -0.3f});
    p.LineTo({-0.2f, 0.12f});
    p.LineTo({0.28f, 0.12f});
    p.LineTo({0.38f, -0.17f});
    p.LineTo({-0.26f, -0.17f});
    p.Stroke(c, Line(kS));
    p.BeginPath();
    p.Circle({-0.15f, 0.3f}, 0.075f);
    p.Circle({0.23f, 0.3f}, 0.075f);
    p.Fill(c);
}

void Speaker(Painter& p, Color c, float dx) {
    const std::array<Vec2, 6> pts = {Vec2{dx - 0.34f, -0.11f}, Vec2{dx - 0.16f, -0.11f},
                                     Vec2{dx + 0.04f, -0.3f},  Vec2{dx + 0.04f, 0.3f},
                                     Vec2{dx - 0.16f, 0.11f},  Vec2{dx - 0.34f, 0.11f}};
    p.BeginPath();
    RoundedPolygon(p, pts.data(), 6, 0.05f);
    p.Fill(c);
}

void IconSoundOn(Painter& p, Color c) {
    Speaker(p, c, -0.04f);
    p.BeginPath();
    p.Arc({0.0f, 0}, 0.17f, -0.8f, 0.8f);
    p.Stroke(c, Line(kS));
    p.BeginPath();
    p.Arc({0.0f, 0}, 0.32f, -0.85f, 0.85f);
    p.Stroke(c, Line(kS));
}

void IconSoundOff(Painter& p, Color c) {
    Speaker(p, c, -0.06f);
    p.BeginPath();
    p.Line({0.13f, -0.11f}, {0.35f, 0.11f});
    p.Line({0.13f, 0.11f}, {0.35f, -0.11f});
    p.Stroke(c, Line(kS));
}

void IconNight(Painter& p, Color c) {
    // A crescent: the disc minus a shifted disc (clipped to the first, even-odd).
    {
        PainterState state(p);
        const Vec2 centre{-0.04f, 0.04f};
        constexpr float r = 0.36f;
        p.BeginPath();
        p.Circle(centre, r);
        p.Clip();
        p.BeginPath();
        p.Circle(centre, r);
        p.Circle({centre.x + 0.2f, centre.y - 0.14f}, 0.3f);
        p.Fill(c, FillRule::EvenOdd);
    }
    // A small four-pointed sparkle.
    const Vec2 s{0.26f, -0.27f};
    const std::array<Vec2, 8> sparkle = {
        Vec2{s.x, s.y - 0.13f}, Vec2{s.x + 0.035f, s.y - 0.035f}, Vec2{s.x + 0.13f, s.y},
        Vec2{s.x + 0.035f, s.y + 0.035f}, Vec2{s.x, s.y + 0.13f}, Vec2{s.x - 0.035f, s.y + 0.035f},
        Vec2{s.x - 0.13f, s.y}, Vec2{s.x - 0.035f, s.y - 0.035f}};
    p.BeginPath();
    RoundedPolygon(p, sparkle.data(), 8, 0.012f);
    p.Fill(c);
}

void IconHelp(Painter& p, Color c) {
    p.BeginPath();
    p.Circle({0, 0}, 0.41f);
    p.Stroke(c, Line(kS));
    p.BeginPath();
    p.MoveTo({-0.12f, -0.08f});
    p.Arc({0, -0.08f}, 0.12f, kPi, 2.3f * kPi);
    p.LineTo({0, 0.05f});
    p.LineTo({0, 0.09f});
    p.Stroke(c, Line(kS));
    p.BeginPath();
    p.Circle({0, 0.21f}, 0.055f);
    p.Fill(c);
}

void IconLeaderboard(Painter& p, Color c) {
    p.BeginPath();
    p.RoundedRect(-0.38f, 0.02f, 0.22f, 0.34f, 0.05f);
    p.RoundedRect(-0.11f, -0.16f, 0.22f, 0.52f, 0.05f);
    p.RoundedRect(0.16f, 0.12f, 0.22f, 0.24f, 0.05f);
    p.Fill(c);
    p.BeginPath();
    StarPath(p, {0, -0.34f}, 0.12f, 0.055f, 0.015f);
    p.Fill(c);
}

void IconGoal(Painter& p, Color c) {
    // Pole and flag as one outline.
    constexpr float x = -0.24f, half = kS / 2;
    p.BeginPath();
    p.RoundedRect(x - half, -0.4f, kS, 0.8f, half);
    p.MoveTo({x + half, -0.37f});
    p.CubicTo({-0.04f, -0.47f}, {0.1f, -0.27f}, {0.36f, -0.36f});
    p.LineTo({0.36f, 0.0f});
    p.CubicTo({0.1f, 0.09f}, {-0.04f, -0.11f}, {x + half, -0.01f});
    p.ClosePath();
    p.Fill(c);
}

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

void IconBack(Painter& p, Color c) {
    // Home: a house with a door, one line.
    p.BeginPath();
    p.MoveTo({-0.38f, -0.02f});
    p.LineTo({0, -0.36f});
    p.LineTo({0.38f, -0.02f});
    p.MoveTo({-0.26f, -0.12f});
    p.LineTo({-0.26f, 0.34f});
    p.LineTo({-0.08f, 0.34f});
    p.LineTo({-0.08f, 0.18f});
    p.Arc({0, 0.18f}, 0.08f, kPi, 2 * kPi);
    p.LineTo({0.08f, 0.34f});
    p.LineTo({0.26f, 0.34f});
    p.LineTo({0.26f, -0.12f});
    p.Stroke(c, Line(kS));
}

void IconUndo(Painter& p, Color c) {
    p.BeginPath();
    p.MoveTo({-0.16f, 0.3f});
    p.LineTo({0.06f, 0.3f});
    p.Arc({0.06f, 0.09f}, 0.21f, kPi / 2, -kPi / 2, true);
    p.LineTo({-0.34f, -0.12f});
    Chevron(p, {-0.34f, -0.12f}, {-1, 0}, 0.13f);
    p.Stroke(c, Line(kS));
}

void IconGo(Painter& p, Color c) {
    p.BeginPath();
    p.Circle({0, 0}, 0.41f);
    p.Stroke(c, Line(kS));
    p.BeginPath();
    p.MoveTo({-0.18f, 0.01f});
    p.LineTo({-0.05f, 0.14f});
    p.LineTo({0.2f, -0.12f});
    p.Stroke(c, Line(kS * 1.1f));
}

void IconClose(Painter& p, Color c) {
    p.BeginPath();
    p.Line({-0.26f, -0.26f}, {0.26f, 0.26f});
    p.Line({-0.26f, 0.26f}, {0.26f, -0.26f});
    p.Stroke(c, Line(kS * 1.3f));
}

// The two offer pills, in their own box (wider than tall): the symbols are cut out.
void IconContinue(Painter& p, const SpriteParams& sp) {
    const float w = sp.size.x, h = sp.size.y;
    p.BeginPath();
    p.RoundedRect(-w / 2, -h / 2, w, h, std::min(w, h) / 2);
    HeartPath(p, {-0.17f * w, 0.02f * h}, 0.55f * h);
    PlusPath(p, {0.17f * w, 0}, 0.22f * h, 0.07f * h);
    p.Fill(sp.color, FillRule::EvenOdd);
}

void IconRetryDaily(Painter& p, const SpriteParams& sp) {
    const float w = sp.size.x, h = sp.size.y;
    p.BeginPath();
    p.RoundedRect(-w / 2, -h / 2, w, h, std::min(w, h) / 2);
    ArrowRingPath(p, {-0.17f * w, 0}, 0.24f * h, 0.085f * h, -kPi / 2 + 0.5f, -kPi / 2 + 2 * kPi - 0.3f);
    // A calendar: its page cut out, the binding band and the day marks left standing.
    const Vec2 c{0.17f * w, 0.02f * h};
    const float cw = 0.5f * h, ch = 0.48f * h;
    p.RoundedRect(c.x - cw / 2, c.y - ch / 2, cw, ch, 0.07f * h);
    p.RoundedRect(c.x - cw / 2 + 0.04f * h, c.y - ch / 2 + 0.04f * h, cw - 0.08f * h, 0.1f * h, 0.03f * h);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            const float x = c.x - 0.14f * h + 0.14f * h * static_cast<float>(col);
            const float y = c.y + 0.02f * h + 0.12f * h * static_cast<float>(row);
            p.Rect(x - 0.035f * h, y - 0.035f * h, 0.07f * h, 0.07f * h);
        }
    }
    p.Fill(sp.color, FillRule::EvenOdd);
}

using UnitIcon = void (*)(Painter&, Color);
using BoxArt = void (*)(Painter&, const SpriteParams&);

struct SpriteEntry {
    std::string_view name;
    UnitIcon icon = nullptr;  // drawn in a unit box
    BoxArt art = nullptr;     // drawn in the sprite's own box
};

void NoArt(Painter&, const SpriteParams&) {}

const std::array<SpriteEntry, 33>& Entries() {
    static const std::array<SpriteEntry, 33> entries = {{
        {"square", nullptr, DrawSquare},
        {"connector", nullptr, DrawConnector},
        {"shadow", nullptr, DrawShadow},
        {"background", nullptr, DrawBackground},
        {"gradient", nullptr, DrawGradient},
        {"panel", nullptr, DrawPanel},
        {"frame", nullptr, DrawFrame},
        {"button", nullptr, DrawButton},
        {"bar", nullptr, DrawBar},
        {"star", nullptr, DrawStar},
        {"coin", nullptr, DrawCoin},
        {"coin_stack", nullptr, DrawCoinStack},
        {"chest", nullptr, DrawChest},
        {"ring", nullptr, DrawRing},
        {"triangle", nullptr, DrawTriangle},
        {"hand", nullptr, DrawHand},
        {"divider", nullptr, DrawDivider},
        {"icon_play", IconPlay, nullptr},
        {"icon_store", IconStore, nullptr},
        {"icon_sound_on", IconSoundOn, nullptr},
        {"icon_sound_off", IconSoundOff, nullptr},
        {"icon_night", IconNight, nullptr},
        {"icon_help", IconHelp, nullptr},
        {"icon_leaderboard", IconLeaderboard, nullptr},
        {"icon_goal", IconGoal, nullptr},
        {"icon_reset", IconReset, nullptr},
        {"icon_back", IconBack, nullptr},
        {"icon_undo", IconUndo, nullptr},
        {"icon_go", IconGo, nullptr},
        {"icon_continue", nullptr, IconContinue},
        {"icon_retry_daily", nullptr, IconRetryDaily},
        {"icon_close", IconClose, nullptr},
        {"icon_blank", nullptr, NoArt},
    }};
    return entries;
}

const SpriteEntry* FindEntry(std::string_view name) {
    for (const SpriteEntry& e : Entries()) {
        if (e.name == name) return &e;
    }
    return nullptr;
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
    if (entry->icon) {
        UnitBox box(painter, params.size);
        entry->icon(painter, params.color);
    } else if (entry->art) {
        entry->art(painter, params);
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
    if (!entry) return false;
    if (entry->icon) return true;
    for (std::string_view layered : {"panel", "frame", "button", "coin", "coin_stack", "chest", "hand",
                                     "icon_continue", "icon_retry_daily"}) {
        if (name == layered) return true;
    }
    return false;
}

}  // namespace mt
