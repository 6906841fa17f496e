#pragma once
// The web painter: Canvas 2D through small JavaScript calls (web_library.js).
//
// The transform and global alpha are handed to the canvas only when something is drawn with
// them, so the many objects a frame sets up and skips cost nothing on the page. Text is the
// system's sans-serif; runs are measured once per style at a reference size and scaled (the
// canvas's own advances are unhinted), and drawn in pixel units so small user units do not
// meet the browser's minimum font size. Pictures (DrawPicture) and upright text runs are kept in
// offscreen canvases by key, pixel size and sub-pixel phase in a DrawCache, least recently used
// ones going past a memory budget; a picture is kept the second time it is asked for, so art that changes size
// every frame (a punch, a pop) is drawn directly instead of filling the cache. Layers are
// offscreen canvases as large as the clip, composited with drawImage under globalAlpha (the page
// hands out canvases from a pool). The canvas is saved only where a clip needs undoing: the
// transform and alpha are ours, so most of the frame's saves never reach the page.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/draw_cache.h"
#include "render/painter.h"

namespace mt {

// A rectangle in the target's pixels.
struct PixelRect {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return !(right > left && bottom > top); }
};

// Text advances at a size of 1, and each style's ascent and descent.
class CanvasTextCache {
public:
    static constexpr DrawCacheBudget kRunBudget{.maxEntries = 2048};
    static int StyleIndex(const FontStyle& font) { return (font.isBold ? 1 : 0) + (font.isItalic ? 2 : 0); }
    float Advance(std::string_view text, int style);
    float Ascent(int style) { return Box(style)[0]; }
    float Descent(int style) { return Box(style)[1]; }

private:
    const std::array<float, 2>& Box(int style);
    // Keys carry the style as their first byte. Ordered: lookups here are few per frame, and a
    // tree spares the download a hash table.
    DrawCache<std::string, float, OrderedKeys> runs_{kRunBudget};
    std::array<std::array<float, 2>, 4> boxes_{};
    std::array<bool, 4> hasBox_{};
};

// An offscreen canvas as a cached value: given back to the page when the entry goes.
class CanvasId {
public:
    explicit CanvasId(int id) : id_(id) {}
    CanvasId(CanvasId&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    CanvasId& operator=(CanvasId&& o) noexcept;
    ~CanvasId();
    int Get() const { return id_; }

private:
    int id_;  // 0: none
};

// Finished pictures and upright text runs in offscreen canvases.
using CanvasPictureCache = DrawCache<PictureKey, CanvasId, OrderedKeys>;
inline constexpr DrawCacheBudget kCanvasPictureBudget{.maxBytes = 32u << 20, .isKeptOnSecondUse = true};
inline constexpr int kCanvasMaxPicturePixels = 400 * 400;

class CanvasPainter final : public Painter {
public:
    // Draws on canvas `target` (0: the page's) of the given size in pixels.
    CanvasPainter(int target, int widthPx, int heightPx, std::shared_ptr<CanvasTextCache> text = nullptr,
                  std::shared_ptr<CanvasPictureCache> pictures = nullptr);

    // The page's canvas has a new size (it was resized and so cleared and reset).
    void BeginFrame(int widthPx, int heightPx);
    // The drawing goes to another player of the paint calls, which has none of the canvases of
    // the one before: the kept pictures are forgotten and the next call names its canvas.
    void HandOver();

    void Save() override;
    void Restore() override;
    void SetTransform(const Affine2& m) override;
    Affine2 GetTransform() const override { return transform_; }
    void SetGlobalAlpha(float alpha) override;
    float GlobalAlpha() const override { return alpha_; }

    void BeginPath() override;
    void MoveTo(Vec2 p) override;
    void LineTo(Vec2 p) override;
    void CubicTo(Vec2 c1, Vec2 c2, Vec2 p) override;
    void Arc(Vec2 centre, float radius, float fromAngle, float toAngle, bool isCounterClockwise) override;
    void ClosePath() override;

    void Fill(Color color, FillRule rule) override;
    void FillLinearGradient(Vec2 from, Color a, Vec2 to, Color b) override;
    void Stroke(Color color, const StrokeStyle& style) override;
    void Clip(FillRule rule) override;
    void Clear(Color color) override;
    void BeginLayer(float alpha) override;
    void EndLayer() override;
    void DrawPicture(std::uint64_t key, const Box& bounds, float alpha, const PictureSource& source) override;

    TextMetrics MeasureText(std::string_view text, const FontStyle& font) override;
    void FillText(std::string_view text, Vec2 origin, const FontStyle& font, Color color) override;

    // The clip's bounds in the target's pixels (the whole target when nothing clips).
    const PixelRect& ClipBounds() const { return clip_; }

private:
    struct State {
        Affine2 transform;
        float alpha;
        PixelRect clip;
        // Set when a clip made the canvas save itself: what the canvas had then.
        bool isCanvasSaved;
        Affine2 appliedTransform;
        float appliedAlpha;
    };
    struct Layer {
        int canvas;        // the layer's own canvas
        int parentCanvas;  // where it is composited
        float alpha;
        float x, y;        // its top-left corner in the target's pixels
        float parentX, parentY;
        std::size_t depth;  // the state stack's depth when it began
    };

    // Makes the canvas current and hands it the transform (and alpha) drawing uses.
    void Bind();
    void ApplyTransform(const Affine2& m);
    void ApplyAlpha(float alpha);
    void Grow(Vec2 devicePoint);
    // Saves the canvas for the innermost Save, the first time something there needs undoing.
    void SaveCanvas();
    // An upright run drawn from a kept picture; false when it is to be drawn directly.
    bool FillTextPicture(std::string_view text, Vec2 origin, const FontStyle& font, Color color);

    int canvas_;  // where drawing goes now: the target or an open layer
    int width_, height_;
    std::shared_ptr<CanvasTextCache> text_;
    std::shared_ptr<CanvasPictureCache> pictures_;
    Affine2 transform_;
    float alpha_ = 1;
    PixelRect clip_;
    float originX_ = 0, originY_ = 0;  // the current canvas's top-left in the target's pixels
    Affine2 appliedTransform_;          // what the canvas has now
    float appliedAlpha_ = 1;
    bool isApplied_ = false;            // false: the canvas's transform and alpha are unknown
    PixelRect path_;                    // the current path's bounds in pixels
    std::vector<State> states_;
    std::vector<Layer> layers_;
};

}  // namespace mt
