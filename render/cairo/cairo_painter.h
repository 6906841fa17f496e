#pragma once
// The desktop and headless painter: Cairo onto an ARGB32 image surface, text in DejaVu Sans
// through fontconfig.
//
// Text is cached: the four font faces (regular, bold, italic, bold italic) are created once,
// each string is shaped once per style (glyph ids and advances; advances are unhinted, so one
// shaping serves every size), and scaled fonts are kept per size and transform, both in
// DrawCaches. Selecting a font per label would cost milliseconds a frame.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/draw_cache.h"
#include "render/painter.h"

namespace mt {

// A Cairo object as a cached value: the cache's reference, given back when the entry goes.
struct CairoScaledFontRelease {
    void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
};
struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoScaledFont = std::unique_ptr<cairo_scaled_font_t, CairoScaledFontRelease>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;

// The shaped-text and scaled-font caches, shared by every painter that uses them.
class CairoTextCache {
public:
    static constexpr DrawCacheBudget kShapedRunBudget{.maxEntries = 2048};
    static constexpr DrawCacheBudget kScaledFontBudget{.maxEntries = 128};

    CairoTextCache();
    ~CairoTextCache();
    CairoTextCache(const CairoTextCache&) = delete;
    CairoTextCache& operator=(const CairoTextCache&) = delete;

    // A run shaped at a font size of 1: glyph ids and their x offsets, and the advance.
    struct ShapedRun {
        std::vector<unsigned long> glyphs;
        std::vector<float> offsets;
        float advance = 0;
    };
    // The style's index: bold + 2 * italic.
    static int StyleIndex(const FontStyle& font) { return (font.isBold ? 1 : 0) + (font.isItalic ? 2 : 0); }

    const ShapedRun& Shape(std::string_view text, int style);
    // Ascent and descent at size 1.
    float Ascent(int style) { return Reference(style).ascent; }
    float Descent(int style) { return Reference(style).descent; }
    // The scaled font for this style, em size and (translation-free) device transform.
    cairo_scaled_font_t* ScaledFont(int style, double size, const cairo_matrix_t& ctm);

    std::size_t ShapedRunCount() const { return shaped_.Count(); }
    std::size_t ShapeMisses() const { return shaped_.Misses(); }
    std::size_t ScaledFontCount() const { return fonts_.Count(); }

private:
    struct ReferenceFont {
        cairo_scaled_font_t* font = nullptr;  // at kReferenceSize, identity transform
        float ascent = 0, descent = 0;
    };
    struct ShapeKey {
        int style;
        std::string text;
        bool operator==(const ShapeKey& o) const { return style == o.style && text == o.text; }
    };
    struct ShapeKeyHash {
        std::size_t operator()(const ShapeKey& k) const;
    };
    struct FontKey {
        int style;
        double size, xx, yx, xy, yy;
        bool operator==(const FontKey& o) const {
            return style == o.style && size == o.size && xx == o.xx && yx == o.yx && xy == o.xy && yy == o.yy;
        }
    };
    struct FontKeyHash {
        std::size_t operator()(const FontKey& k) const;
    };

    ReferenceFont& Reference(int style);

    std::array<cairo_font_face_t*, 4> faces_{};
    std::array<ReferenceFont, 4> references_{};
    cairo_font_options_t* options_ = nullptr;
    DrawCache<ShapeKey, ShapedRun, ShapeKeyHash> shaped_{kShapedRunBudget};
    DrawCache<FontKey, CairoScaledFont, FontKeyHash> fonts_{kScaledFontBudget};
    std::vector<cairo_glyph_t> scratch_;
    friend class CairoPainter;
};

// Finished pictures (sprites rendered to small images), reused while they are drawn at the same
// pixel size and sub-pixel phase; least recently used ones go past a memory budget.
using CairoPictureCache = DrawCache<PictureKey, CairoSurface, PictureKeyHash>;
inline constexpr DrawCacheBudget kCairoPictureBudget{.maxBytes = 12u << 20};
// Larger pictures are drawn directly each time.
inline constexpr int kCairoMaxPicturePixels = 300 * 300;

class CairoPainter final : public Painter {
public:
    // Draws into `cr` (not owned).
    CairoPainter(cairo_t* cr, std::shared_ptr<CairoTextCache> cache = nullptr,
                 std::shared_ptr<CairoPictureCache> pictures = nullptr);
    void Bind(cairo_t* cr) { cr_ = cr; }
    CairoTextCache& TextCache() { return *cache_; }
    CairoPictureCache& PictureCache() { return *pictures_; }

    void Save() override;
    void Restore() override;
    void SetTransform(const Affine2& m) override;
    Affine2 GetTransform() const override;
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

private:
    void SetSource(Color color);

    cairo_t* cr_;
    std::shared_ptr<CairoTextCache> cache_;
    std::shared_ptr<CairoPictureCache> pictures_;
    float alpha_ = 1;
    std::vector<float> alphaStack_;
    std::vector<float> layerAlphas_;  // the alpha each open layer is composited with
};

// An image the size of the window (or of a screenshot) and the painter that draws into it.
class CairoCanvas {
public:
    CairoCanvas(int width, int height);
    ~CairoCanvas();
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    Painter& GetPainter() { return *painter_; }
    CairoPainter& GetCairoPainter() { return *painter_; }
    // Premultiplied ARGB32, native byte order (B, G, R, A in memory on little-endian), rows
    // Stride() bytes apart. Drawing is flushed first.
    const unsigned char* Pixels() const;
    // For writing pixels from outside; call MarkDirty() afterwards.
    unsigned char* MutablePixels();
    void MarkDirty();
    int Stride() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // One pixel as straight (not premultiplied) colour; clear outside the image.
    Color PixelAt(int x, int y) const;
    // A new, cleared image; the text caches are kept.
    void Resize(int width, int height);
    bool WritePng(const std::string& path);

private:
    void Create(int width, int height);
    void DestroySurface();

    int width_ = 0, height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::unique_ptr<CairoPainter> painter_;
};

}  // namespace mt
