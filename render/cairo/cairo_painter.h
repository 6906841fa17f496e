#pragma once
// The desktop and headless painter: Cairo onto an ARGB32 image surface, text in DejaVu Sans
// through fontconfig.
//
// Text is cached: the four font faces (regular, bold, italic, bold italic) are created once,
// each string is shaped once per style (glyph ids and advances, kept in an LRU cache; advances
// are unhinted, so one shaping serves every size), and scaled fonts are kept per size and
// transform. Selecting a font per label would cost milliseconds a frame.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/painter.h"

namespace mt {

// The shaped-text and scaled-font caches, shared by every painter that uses them.
class CairoTextCache {
public:
    static constexpr std::size_t kMaxShapedRuns = 2048;
    static constexpr std::size_t kMaxScaledFonts = 128;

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

    std::size_t ShapedRunCount() const { return shaped_.size(); }
    std::size_t ShapeMisses() const { return shapeMisses_; }
    std::size_t ScaledFontCount() const { return fonts_.size(); }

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
    using ShapeList = std::list<std::pair<ShapeKey, ShapedRun>>;
    using FontList = std::list<std::pair<FontKey, cairo_scaled_font_t*>>;

    ReferenceFont& Reference(int style);

    std::array<cairo_font_face_t*, 4> faces_{};
    std::array<ReferenceFont, 4> references_{};
    cairo_font_options_t* options_ = nullptr;
    ShapeList shapedOrder_;  // most recently used first
    std::unordered_map<ShapeKey, ShapeList::iterator, ShapeKeyHash> shaped_;
    FontList fontOrder_;
    std::unordered_map<FontKey, FontList::iterator, FontKeyHash> fonts_;
    std::size_t shapeMisses_ = 0;
    std::vector<cairo_glyph_t> scratch_;
    friend class CairoPainter;
};

// Finished pictures (sprites rendered to small images), reused while they are drawn at the same
// pixel size and sub-pixel phase; least recently used ones go past a memory budget.
class CairoPictureCache {
public:
    static constexpr std::size_t kMaxBytes = 12u << 20;
    // Larger pictures are drawn directly each time.
    static constexpr int kMaxPicturePixels = 300 * 300;

    CairoPictureCache() = default;
    ~CairoPictureCache();
    CairoPictureCache(const CairoPictureCache&) = delete;
    CairoPictureCache& operator=(const CairoPictureCache&) = delete;

    struct Key {
        std::uint64_t source;
        std::int32_t width, height;   // pixel size of the bounds, in 1/64 px
        std::int8_t phaseX, phaseY;   // sub-pixel position, in 1/4 px
        bool operator==(const Key& o) const {
            return source == o.source && width == o.width && height == o.height && phaseX == o.phaseX &&
                   phaseY == o.phaseY;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    cairo_surface_t* Find(const Key& key);
    void Add(const Key& key, cairo_surface_t* picture);  // takes ownership
    std::size_t Count() const { return entries_.size(); }
    std::size_t Misses() const { return misses_; }

private:
    using List = std::list<std::pair<Key, cairo_surface_t*>>;
    List order_;  // most recently used first
    std::unordered_map<Key, List::iterator, KeyHash> entries_;
    std::size_t bytes_ = 0;
    std::size_t misses_ = 0;
};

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
