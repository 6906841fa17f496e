#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/draw_order.h"
#include "engine/engine.h"
#include "engine/view_transform.h"
#include "render/sprites.h"

namespace mt {

namespace {

// Below this alpha nothing shows (half of one step of an 8-bit channel).
constexpr float kInvisibleAlpha = 1.0f / 512.0f;
// Below this area scale an object is flat (scaled to zero).
constexpr float kFlatDeterminant = 1e-10f;
// Drawn world coordinates to the picture's pixels (y down), and a local space's y flipped (art
// and text are laid out y down).
Affine2 DrawnToPixels(const Camera& camera) {
    const Viewport v = camera.GetViewport();
    const float ppu = camera.PixelsPerUnit();
    return Affine2{ppu, 0, 0, -ppu, v.x + v.width / 2 - camera.position.x * ppu, v.y + v.height / 2 + camera.position.y * ppu};
}
constexpr Affine2 kFlipY{1, 0, 0, -1, 0, 0};

// What a sprite of this size may paint, in its local units: its box and the room its art draws
// beyond the box (soft shadows, outlines).
Box SpriteBounds(Vec2 size) {
    const float w = std::abs(size.x), h = std::abs(size.y);
    const float margin = 0.08f * std::max(w, h);
    return {-w / 2 - margin, -h / 2 - margin, w + 2 * margin, h + 2 * margin};
}

// Whether `bounds` (local units) mapped by `toPixels` lies wholly outside the viewport: then
// nothing of it shows (the picture is clipped to the viewport), and it is not drawn.
bool IsOutside(const Affine2& toPixels, const Box& bounds, const Viewport& v) {
    float left = 0, right = 0, top = 0, bottom = 0;
    const Vec2 corners[] = {{bounds.x, bounds.y},
                            {bounds.x + bounds.width, bounds.y},
                            {bounds.x, bounds.y + bounds.height},
                            {bounds.x + bounds.width, bounds.y + bounds.height}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toPixels.Apply(corners[i]);
        left = i == 0 ? p.x : std::min(left, p.x);
        right = i == 0 ? p.x : std::max(right, p.x);
        top = i == 0 ? p.y : std::min(top, p.y);
        bottom = i == 0 ? p.y : std::max(bottom, p.y);
    }
    // A pixel's slack for antialiased edges.
    return right < v.x - 1 || left > v.x + v.width + 1 || bottom < v.y - 1 || top > v.y + v.height + 1;
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

struct LinePiece {
    const TextRun* run = nullptr;
    FontStyle font;
    float width = 0;
};

struct TextLine {
    std::vector<LinePiece> pieces;
    float width = 0;
    float scale = 0;    // the largest size scale on the line
    float ascent = 0;   // of the line's largest font
    float descent = 0;
};

// FNV-1a over the values that decide what a sprite paints.
// A picture's key: words folded in one at a time, each multiply followed by a shift so every bit
// of a word reaches the whole value.
class KeyHash {
public:
    void Add(std::string_view text) {
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, 8);
            Word(word);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, text.data() + i, text.size() - i);
        Word(tail ^ (std::uint64_t{text.size()} << 56));
    }
    void Add(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Word(bits);
    }
    std::uint64_t Value() const { return hash_; }

private:
    void Word(std::uint64_t v) {
        hash_ = (hash_ ^ v) * 0x9E3779B97F4A7C15ULL;
        hash_ ^= hash_ >> 29;
    }
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

class SpriteSource final : public PictureSource {
public:
    SpriteSource(std::string_view sprite, const SpriteParams& params) : sprite_(sprite), params_(params) {}
    void Draw(Painter& painter) const override { DrawSprite(painter, sprite_, params_); }

private:
    std::string_view sprite_;
    const SpriteParams& params_;
};

// A sprite as one picture: a sprite drawn in overlapping parts is painted opaque and
// composited with its colour's alpha, so its parts do not show through each other.
void DrawSpritePicture(Painter& painter, std::string_view sprite, SpriteParams params, float groupAlpha) {
    float alpha = groupAlpha;
    if (IsLayeredSprite(sprite)) {
        alpha *= params.color.a;
        params.color.a = 1;
    }
    KeyHash key;
    key.Add(sprite);
    for (float v : {params.size.x, params.size.y, params.color.r, params.color.g, params.color.b, params.color.a,
                    params.fillAmount, static_cast<float>(params.fillMethod)}) {
        key.Add(v);
    }
    if (const Material* m = params.material) {
        for (const auto& [name, value] : m->floats) {
            key.Add(name);
            key.Add(value);
        }
    }
    const Box bounds = SpriteBounds(params.size);
    painter.SetGlobalAlpha(1);
    painter.DrawPicture(key.Value(), bounds, alpha, SpriteSource(sprite, params));
}

void DrawSpriteItem(Painter& painter, const SpriteRenderer& s, float groupAlpha) {
    SpriteParams params;
    params.size = s.size;
    params.color = s.color;
    params.material = s.ActiveMaterial();
    DrawSpritePicture(painter, s.sprite, params, groupAlpha);
}

void DrawImageItem(Painter& painter, const UIImage& image, float groupAlpha) {
    if (image.fillAmount <= 0) return;
    SpriteParams params;
    params.size = image.size;
    params.color = image.color;
    params.fillAmount = image.fillAmount;
    params.fillMethod = image.fillMethod;
    if (image.sprite == "bar" || image.fillAmount >= 1) {
        DrawSpritePicture(painter, image.sprite, params, groupAlpha);
        return;
    }
    // Other sprites filled partly: clipped the same way the bar clips itself.
    PainterState state(painter);
    const float w = image.size.x, h = image.size.y, amount = std::min(image.fillAmount, 1.0f);
    painter.BeginPath();
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            painter.Rect(-w / 2, -h / 2, w * amount, h);
            break;
        case FillMethod::Vertical:
            painter.Rect(-w / 2, h / 2 - h * amount, w, h * amount);
            break;
        case FillMethod::Radial: {
            constexpr float kPi = 3.14159265f;
            painter.MoveTo({0, 0});
            painter.Arc({0, 0}, std::hypot(w, h), -kPi / 2, -kPi / 2 + 2 * kPi * amount);
            painter.ClosePath();
            break;
        }
    }
    painter.Clip();
    params.fillAmount = 1;
    DrawSpritePicture(painter, image.sprite, params, groupAlpha);
}

}  // namespace

Color LetterboxColor(const Camera& camera) {
    const Color bg = camera.backgroundColor;
    return {bg.r * 0.55f, bg.g * 0.55f, bg.b * 0.55f, 1};
}

namespace {

struct LetterboxColors {
    Color top, bottom;
};

// `over` composited on the opaque `under`.
Color Over(Color over, Color under) {
    const float a = std::clamp(over.a, 0.0f, 1.0f);
    return {over.r * a + under.r * (1 - a), over.g * a + under.g * (1 - a), over.b * a + under.b * (1 - a), 1};
}

LetterboxColors LetterboxOf(const Camera& camera, const std::vector<DrawItem>& items) {
    const Viewport v = camera.GetViewport();
    const Affine2 drawnToPixels = DrawnToPixels(camera);
    Color top = WithAlpha(camera.backgroundColor, 1), bottom = top;
    bool hasBackdrop = false;
    for (const DrawItem& item : items) {
        if (!item.object || !item.sprite) continue;
        SpriteParams params;
        params.size = item.sprite->size;
        params.color = item.sprite->color;
        Color spriteTop, spriteBottom;
        // A plain square over the whole picture is a dim (behind a popup, the leaderboard):
        // it dims the bars too, so a tall screen is dimmed from edge to edge.
        const bool isDim = item.sprite->sprite == "square" && !item.sprite->ActiveMaterial();
        if (isDim) {
            spriteTop = spriteBottom = params.color;
        } else if (!BackdropEdgeColors(item.sprite->sprite, params, spriteTop, spriteBottom)) {
            continue;
        }
        // Only a backdrop upright over the whole picture speaks for the bars.
        const Affine2 m = drawnToPixels * item.drawn * kFlipY;
        const float halfW = std::abs(params.size.x) / 2, halfH = std::abs(params.size.y) / 2;
        const bool isUpright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
        const float left = m.tx - m.a * halfW, right = m.tx + m.a * halfW;
        const float upper = m.ty - m.d * halfH, lower = m.ty + m.d * halfH;
        if (!isUpright || left > v.x + 1 || right < v.x + v.width - 1 || upper > v.y + 1 ||
            lower < v.y + v.height - 1) {
            continue;
        }
        // The backdrop's colour where the picture's edge crosses it (its box may reach beyond).
        auto at = [&](float y) {
            const float t = std::clamp((y - upper) / std::max(lower - upper, 1e-6f), 0.0f, 1.0f);
            return Color{spriteTop.r + (spriteBottom.r - spriteTop.r) * t, spriteTop.g + (spriteBottom.g - spriteTop.g) * t,
                         spriteTop.b + (spriteBottom.b - spriteTop.b) * t, spriteTop.a + (spriteBottom.a - spriteTop.a) * t};
        };
        const float groupAlpha = item.groupAlpha;
        Color edgeTop = at(v.y), edgeBottom = at(v.y + v.height);
        edgeTop.a *= groupAlpha;
        edgeBottom.a *= groupAlpha;
        top = Over(edgeTop, top);
        bottom = Over(edgeBottom, bottom);
        hasBackdrop = hasBackdrop || !isDim;
    }
    if (!hasBackdrop) top = bottom = LetterboxColor(camera);
    return {top, bottom};
}

}  // namespace

Affine2 LocalToPixels(const Camera& camera, const SceneObject& object) {
    return DrawnToPixels(camera) * DrawnMatrixOf(object) * kFlipY;
}

void DrawTextLabel(Painter& painter, const TextLabel& label, float alpha) {
    const RichTextLayout& layout = label.Layout();
    if (layout.runs.empty() || label.fontSize <= 0) return;

    // Break the runs into lines and measure them at full size.
    std::vector<TextLine> lines(1);
    for (const TextRun& run : layout.runs) {
        TextLine& line = lines.back();
        const float scale = run.sizeScale > 0 ? run.sizeScale : 1.0f;
        LinePiece piece;
        piece.run = &run;
        piece.font.size = label.fontSize * scale * kEmPerLineHeight;
        piece.font.isBold = label.isBold || run.isBold;
        piece.font.isItalic = run.isItalic;
        const TextMetrics m = painter.MeasureText(run.text, piece.font);
        piece.width = run.text.empty() ? 0 : m.width;
        line.width += piece.width;
        if (scale >= line.scale) {
            line.scale = scale;
            line.ascent = m.ascent;
            line.descent = m.descent;
        }
        line.pieces.push_back(piece);
        if (run.endsLine) lines.emplace_back();
    }
    if (lines.size() > 1 && lines.back().pieces.empty()) {
        // A break at the very end still makes an (empty) line of the current size.
        TextLine& last = lines.back();
        const TextLine& previous = lines[lines.size() - 2];
        last.scale = previous.pieces.empty() ? 1.0f : previous.pieces.back().run->sizeScale;
        if (last.scale <= 0) last.scale = 1;
    }

    float widest = 0, totalHeight = 0;
    for (const TextLine& line : lines) {
        widest = std::max(widest, line.width);
        totalHeight += label.fontSize * line.scale;
    }
    // Shrink to fit the box's width.
    const float fit = (label.boxSize.x > 0 && widest > label.boxSize.x) ? label.boxSize.x / widest : 1.0f;

    float lineTop = label.valign == TextVAlign::Bottom ? -totalHeight * fit : -totalHeight * fit / 2;
    for (const TextLine& line : lines) {
        const float lineHeight = label.fontSize * line.scale * fit;
        const float baseline = lineTop + lineHeight / 2 + (line.ascent - line.descent) * fit / 2;
        const float width = line.width * fit;
        float x = -width / 2;
        if (label.align == TextAlign::Left) x = -label.boxSize.x / 2;
        if (label.align == TextAlign::Right) x = label.boxSize.x / 2 - width;
        for (const LinePiece& piece : line.pieces) {
            if (!piece.run->text.empty()) {
                Color color = label.color;
                if (piece.run->color) color = WithAlpha(*piece.run->color, piece.run->color->a * label.color.a);
                color.a *= alpha;
                if (color.a >= kInvisibleAlpha) {
                    FontStyle font = piece.font;
                    font.size *= fit;
                    painter.FillText(piece.run->text, {x, baseline}, font, color);
                }
            }
            x += piece.width * fit;
        }
        lineTop += lineHeight;
    }
}

void RenderScene(const Engine& engine, Painter& painter, int widthPx, int heightPx) {
    RenderScene(engine, painter, widthPx, heightPx, CollectDrawList(engine));
}

void RenderScene(const Engine& engine, Painter& painter, int widthPx, int heightPx, const std::vector<DrawItem>& items) {
    Camera camera = engine.MainCamera();
    camera.SetScreenSize(widthPx, heightPx);
    const Viewport v = camera.GetViewport();

    const LetterboxColors bars = LetterboxOf(camera, items);
    painter.Clear(bars.top);
    PainterState frame(painter);
    painter.SetTransform(Affine2{});
    painter.SetGlobalAlpha(1);
    const bool hasBars = v.x > 0 || v.y > 0 || v.x + v.width < static_cast<float>(widthPx) ||
                         v.y + v.height < static_cast<float>(heightPx);
    if (hasBars && !(bars.bottom.r == bars.top.r && bars.bottom.g == bars.top.g && bars.bottom.b == bars.top.b)) {
        // From the picture's top down: the colour runs from top to bottom beside it, and stays
        // the bottom's below it.
        painter.BeginPath();
        painter.Rect(0, v.y, static_cast<float>(widthPx), static_cast<float>(heightPx) - v.y);
        painter.FillLinearGradient({0, v.y}, bars.top, {0, v.y + v.height}, bars.bottom);
    }
    painter.BeginPath();
    painter.Rect(v.x, v.y, v.width, v.height);
    painter.Clip();
    painter.Fill(WithAlpha(camera.backgroundColor, 1));

    const Affine2 drawnToPixels = DrawnToPixels(camera);
    for (const DrawItem& item : items) {
        if (!item.object) continue;
        const Affine2 toPixels = drawnToPixels * item.drawn * kFlipY;
        if (std::abs(toPixels.Determinant()) < kFlatDeterminant) continue;
        const float groupAlpha = item.groupAlpha;
        if (groupAlpha < kInvisibleAlpha) continue;

        float colorAlpha = 0;
        if (item.sprite) colorAlpha = item.sprite->color.a;
        if (item.image) colorAlpha = item.image->color.a;
        if (item.text) colorAlpha = 1;  // runs may carry their own colours; checked per run
        if (colorAlpha * groupAlpha < kInvisibleAlpha) continue;
        // Art wholly off the picture (a home screen object parked out of sight) is not drawn.
        if (item.sprite && IsOutside(toPixels, SpriteBounds(item.sprite->size), v)) continue;
        if (item.image && IsOutside(toPixels, SpriteBounds(item.image->size), v)) continue;

        PainterState state(painter);
        painter.SetTransform(toPixels);
        if (item.text) {
            painter.SetGlobalAlpha(1);
            DrawTextLabel(painter, *item.text, groupAlpha);
        } else {
            if (item.sprite) DrawSpriteItem(painter, *item.sprite, groupAlpha);
            if (item.image) DrawImageItem(painter, *item.image, groupAlpha);
        }
    }
}

}  // namespace mt
