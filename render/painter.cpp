/*
 * Builds shapes, the default picture drawing and rotation from the virtual path, state and layer
 * commands. The shapes append to the current path, so the caller begins the path and paints it; a
 * translucent DrawPicture instead starts a new path for its clip.
 */
#include "render/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mt {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
// Control-point distance of a cubic quarter circle.
constexpr float kKappa = 0.5522847f;
}  // namespace

void Painter::RoundedRect(float x, float y, float width, float height, const CornerRadii& radii) {
    // A negative size extends left or up: x 10 with width -4 covers 6 to 10. Flipping it also
    // keeps the radius limit from going negative.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    const float limit = std::min(width, height) / 2;
    // For 10 by 4 the limit is 2, so neighbouring corners cannot overlap; an infinite or NaN
    // radius gives a square corner.
    auto clampRadius = [limit](float r) { return std::clamp(std::isfinite(r) ? r : 0.0f, 0.0f, limit); };
    const float tl = clampRadius(radii[0]), tr = clampRadius(radii[1]);
    const float br = clampRadius(radii[2]), bl = clampRadius(radii[3]);
    const float right = x + width, bottom = y + height;
    MoveTo({x + tl, y});
    LineTo({right - tr, y});
    if (tr > 0) Arc({right - tr, y + tr}, tr, -kPi / 2, 0);
    LineTo({right, bottom - br});
    if (br > 0) Arc({right - br, bottom - br}, br, 0, kPi / 2);
    LineTo({x + bl, bottom});
    if (bl > 0) Arc({x + bl, bottom - bl}, bl, kPi / 2, kPi);
    LineTo({x, y + tl});
    if (tl > 0) Arc({x + tl, y + tl}, tl, kPi, 1.5f * kPi);
    ClosePath();
}

void Painter::Rect(float x, float y, float width, float height) {
    MoveTo({x, y});
    LineTo({x + width, y});
    LineTo({x + width, y + height});
    LineTo({x, y + height});
    ClosePath();
}

void Painter::Circle(Vec2 centre, float radius) {
    // Starts at angle 0, or Arc would join the previous point with a line.
    MoveTo({centre.x + radius, centre.y});
    Arc(centre, radius, 0, 2 * kPi);
    ClosePath();
}

void Painter::Ellipse(Vec2 centre, float radiusX, float radiusY) {
    const float kx = radiusX * kKappa, ky = radiusY * kKappa;
    const float cx = centre.x, cy = centre.y;
    MoveTo({cx + radiusX, cy});
    CubicTo({cx + radiusX, cy + ky}, {cx + kx, cy + radiusY}, {cx, cy + radiusY});
    CubicTo({cx - kx, cy + radiusY}, {cx - radiusX, cy + ky}, {cx - radiusX, cy});
    CubicTo({cx - radiusX, cy - ky}, {cx - kx, cy - radiusY}, {cx, cy - radiusY});
    CubicTo({cx + kx, cy - radiusY}, {cx + radiusX, cy - ky}, {cx + radiusX, cy});
    ClosePath();
}

void Painter::Polygon(const Vec2* points, int count) {
    // Two points are accepted and give a line there and back.
    if (!points || count < 2) return;
    MoveTo(points[0]);
    for (int i = 1; i < count; ++i) LineTo(points[i]);
    ClosePath();
}

void Painter::DrawPicture(std::uint64_t /*key*/, const Box& bounds, float alpha, const PictureSource& source) {
    if (alpha >= 0.999f) {
        source.Draw(*this);
        return;
    }
    // Destroyed after EndLayer, so the bounds clip outlives the layer it limits.
    PainterState state(*this);
    BeginPath();
    Rect(bounds.x, bounds.y, bounds.width, bounds.height);
    Clip();
    BeginLayer(alpha);
    source.Draw(*this);
    EndLayer();
}

void Painter::Rotate(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    // Positive angles turn +x towards +y: a quarter turn takes (1, 0) to (0, 1).
    Transform(Affine2{c, s, -s, c, 0, 0});
}

}  // namespace mt
