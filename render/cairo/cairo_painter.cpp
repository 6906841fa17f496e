/*
 * Turns paint calls into Cairo drawing on an in-memory image. The canvas owns the image and its
 * context and rebinds the painter when the image is replaced. The painter forwards paths and state
 * to Cairo but holds the global alpha itself, multiplying it into sources as they are set. Text
 * goes from a string to a run shaped at one reference size, then to glyphs placed with a font
 * built for the current transform. Pictures are rendered once into small surfaces by a nested
 * painter sharing the same caches, then copied at whole pixels. Save pairs with Restore, and
 * BeginLayer with EndLayer.
 */
#include "render/cairo/cairo_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace mt {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";
// Runs are shaped at this size and scaled (advances are unhinted, so they scale exactly).
constexpr double kReferenceSize = 64.0;

// NaN and both infinities become 0; std::clamp alone would let NaN through to Cairo.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

// ---- Text cache ----

std::size_t CairoTextCache::ShapeKeyHash::operator()(const ShapeKey& k) const {
    return HashMix(std::hash<std::string>{}(k.text), static_cast<std::size_t>(k.style));
}

std::size_t CairoTextCache::FontKeyHash::operator()(const FontKey& k) const {
    std::size_t h = static_cast<std::size_t>(k.style);
    // Each step mixes in the hash so far, so the order of the values counts: a font stretched in x
    // hashes differently from one stretched in y.
    for (double v : {k.size, k.xx, k.yx, k.xy, k.yy}) h = HashMix(h, std::hash<double>{}(v));
    return h;
}

CairoTextCache::CairoTextCache() {
    options_ = cairo_font_options_create();
    // Unhinted advances: a run's shape scales with the size, and text does not jitter while
    // it grows or shrinks in a tween.
    cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
    // Reads the index back as StyleIndex builds it, bit 0 for bold and bit 1 for italic, so style
    // 3 is bold italic. The two must change together.
    for (int style = 0; style < 4; ++style) {
        const bool isBold = (style & 1) != 0, isItalic = (style & 2) != 0;
        faces_[static_cast<std::size_t>(style)] = cairo_toy_font_face_create(
            kFontFamily, isItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            isBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
}

CairoTextCache::~CairoTextCache() {
    fonts_.Clear();
    for (ReferenceFont& r : references_) {
        if (r.font) cairo_scaled_font_destroy(r.font);
    }
    for (cairo_font_face_t* face : faces_) {
        if (face) cairo_font_face_destroy(face);
    }
    cairo_font_options_destroy(options_);
}

// Built on first use and kept for the life of the cache. The metrics are divided by the reference
// size, so an ascent of 60 at size 64 is stored as 0.9375 and callers multiply by their own font
// size.
CairoTextCache::ReferenceFont& CairoTextCache::Reference(int style) {
    const auto index = static_cast<std::size_t>(std::clamp(style, 0, 3));
    ReferenceFont& ref = references_[index];
    if (!ref.font) {
        cairo_matrix_t fontMatrix, identity;
        cairo_matrix_init_scale(&fontMatrix, kReferenceSize, kReferenceSize);
        cairo_matrix_init_identity(&identity);
        ref.font = cairo_scaled_font_create(faces_[index], &fontMatrix, &identity, options_);
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(ref.font, &extents);
        ref.ascent = static_cast<float>(extents.ascent / kReferenceSize);
        ref.descent = static_cast<float>(extents.descent / kReferenceSize);
    }
    return ref;
}

// The reference returned points into the run cache and is good until the next Shape call that adds
// a run. Empty text, or text Cairo fails to shape, gives a run with no glyphs and zero advance,
// which is kept like any other.
const CairoTextCache::ShapedRun& CairoTextCache::Shape(std::string_view text, int style) {
    style = std::clamp(style, 0, 3);
    ShapeKey key{style, std::string(text)};
    if (const ShapedRun* kept = shaped_.Find(key)) return *kept;
    ShapedRun run;
    cairo_scaled_font_t* font = Reference(style).font;
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (!text.empty() &&
        cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(), static_cast<int>(text.size()), &glyphs,
                                         &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        glyphs) {
        run.glyphs.reserve(static_cast<std::size_t>(count));
        run.offsets.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            run.glyphs.push_back(glyphs[i].index);
            // An offset of 40 at the reference size is stored as 0.625, which FillText turns back
            // into 10 at font size 16.
            run.offsets.push_back(static_cast<float>(glyphs[i].x / kReferenceSize));
        }
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(font, glyphs, count, &extents);
        run.advance = static_cast<float>(extents.x_advance / kReferenceSize);
        // Cairo allocated this array because it was handed a null pointer, so it must be given
        // back here.
        cairo_glyph_free(glyphs);
    }
    return shaped_.Add(std::move(key), std::move(run));
}

// The key leaves out the translation, so a label that only moves keeps its font, while a new scale
// or rotation needs another. The cache owns the font returned; a caller that needs it past the
// next addition must take its own reference, as cairo_set_scaled_font does.
cairo_scaled_font_t* CairoTextCache::ScaledFont(int style, double size, const cairo_matrix_t& ctm) {
    style = std::clamp(style, 0, 3);
    const FontKey key{style, size, ctm.xx, ctm.yx, ctm.xy, ctm.yy};
    if (const CairoScaledFont* kept = fonts_.Find(key)) return kept->get();
    cairo_matrix_t fontMatrix, device;
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_init(&device, ctm.xx, ctm.yx, ctm.xy, ctm.yy, 0, 0);
    CairoScaledFont font{
        cairo_scaled_font_create(faces_[static_cast<std::size_t>(style)], &fontMatrix, &device, options_)};
    return fonts_.Add(key, std::move(font)).get();
}

// ---- Painter ----

CairoPainter::CairoPainter(cairo_t* cr, std::shared_ptr<CairoTextCache> cache,
                           std::shared_ptr<CairoPictureCache> pictures)
    : cr_(cr),
      cache_(cache ? std::move(cache) : std::make_shared<CairoTextCache>()),
      pictures_(pictures ? std::move(pictures) : std::make_shared<CairoPictureCache>(kCairoPictureBudget)) {}

void CairoPainter::Save() {
    cairo_save(cr_);
    // The global alpha is not part of Cairo's state, so it is stacked alongside; both stacks must
    // move in step.
    alphaStack_.push_back(alpha_);
}

void CairoPainter::Restore() {
    // An unmatched cairo_restore would put the context into an error state, and later drawing on
    // it would do nothing.
    if (alphaStack_.empty()) return;  // unbalanced: ignore, as the canvas does
    cairo_restore(cr_);
    alpha_ = alphaStack_.back();
    alphaStack_.pop_back();
}

// Replaces the current matrix rather than multiplying into it.
void CairoPainter::SetTransform(const Affine2& m) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.tx, m.ty);
    // A flat map cannot be inverted, and Cairo refuses it; nothing drawn with it would show.
    if (std::abs(m.Determinant()) < 1e-12f || !std::isfinite(m.Determinant())) {
        // Still invertible in double precision, but it shrinks a shape 1000 units wide to a
        // thousandth of a pixel. GetTransform then reports this matrix, not the one passed in.
        cairo_matrix_init_scale(&matrix, 1e-6, 1e-6);
    }
    cairo_set_matrix(cr_, &matrix);
}

Affine2 CairoPainter::GetTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return Affine2{static_cast<float>(m.xx), static_cast<float>(m.yx), static_cast<float>(m.xy),
                   static_cast<float>(m.yy), static_cast<float>(m.x0), static_cast<float>(m.y0)};
}

void CairoPainter::SetGlobalAlpha(float alpha) { alpha_ = Clamp01(alpha); }

// Cairo converts points to device space as they are added, so a later SetTransform does not move
// the path already built.
void CairoPainter::BeginPath() { cairo_new_path(cr_); }
void CairoPainter::MoveTo(Vec2 p) { cairo_move_to(cr_, p.x, p.y); }
void CairoPainter::LineTo(Vec2 p) { cairo_line_to(cr_, p.x, p.y); }
void CairoPainter::CubicTo(Vec2 c1, Vec2 c2, Vec2 p) { cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, p.x, p.y); }
void CairoPainter::Arc(Vec2 centre, float radius, float fromAngle, float toAngle, bool isCounterClockwise) {
    // Written as a negation so that a NaN radius is rejected too. A skipped arc leaves the path as
    // it was, without the line Cairo would draw from the current point to the arc's start.
    if (!(radius > 0) || !std::isfinite(radius)) return;
    if (isCounterClockwise) {
        cairo_arc_negative(cr_, centre.x, centre.y, radius, fromAngle, toAngle);
    } else {
        cairo_arc(cr_, centre.x, centre.y, radius, fromAngle, toAngle);
    }
}
void CairoPainter::ClosePath() { cairo_close_path(cr_); }

void CairoPainter::SetSource(Color c) {
    cairo_set_source_rgba(cr_, Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a) * alpha_);
}

void CairoPainter::Fill(Color color, FillRule rule) {
    if (color.a * alpha_ <= 0) return;
    cairo_set_fill_rule(cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    SetSource(color);
    // The path survives filling, as it does stroking and clipping, so one path can be filled and
    // then stroked; BeginPath is what discards it.
    cairo_fill_preserve(cr_);
}

void CairoPainter::FillLinearGradient(Vec2 from, Color a, Vec2 to, Color b) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    // The global alpha goes into both stops, since a pattern source does not pass through
    // SetSource. Beyond the two end points Cairo continues the end colours.
    cairo_pattern_add_color_stop_rgba(pattern, 0, Clamp01(a.r), Clamp01(a.g), Clamp01(a.b), Clamp01(a.a) * alpha_);
    cairo_pattern_add_color_stop_rgba(pattern, 1, Clamp01(b.r), Clamp01(b.g), Clamp01(b.b), Clamp01(b.a) * alpha_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_set_source(cr_, pattern);
    cairo_fill_preserve(cr_);
    // The context holds its own reference to the pattern, so this drops only ours.
    cairo_pattern_destroy(pattern);
}

void CairoPainter::Stroke(Color color, const StrokeStyle& style) {
    if (color.a * alpha_ <= 0 || !(style.width > 0)) return;
    // The width is in user units and is scaled by the transform in force now, not the one the path
    // was built under.
    cairo_set_line_width(cr_, style.width);
    cairo_set_line_cap(cr_, style.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : style.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                           : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, style.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : style.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                             : CAIRO_LINE_JOIN_MITER);
    SetSource(color);
    cairo_stroke_preserve(cr_);
}

// Cairo intersects the new clip with the current one, so repeated calls can only narrow it;
// Restore brings back the wider one.
void CairoPainter::Clip(FillRule rule) {
    cairo_set_fill_rule(cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip_preserve(cr_);
}

void CairoPainter::Clear(Color color) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_reset_clip(cr_);
    // Source replaces pixels instead of blending, so a transparent colour really erases. The
    // global alpha is left out, and the save and restore around it keep the caller's transform and
    // clip.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, Clamp01(color.r), Clamp01(color.g), Clamp01(color.b), Clamp01(color.a));
    cairo_paint(cr_);
    cairo_restore(cr_);
}

// What is drawn until EndLayer goes to a separate image and fades as a whole: two overlapping
// opaque shapes at alpha 0.5 show no darker overlap. Cairo saves its state here and restores it at
// the pop, so any Save inside the layer must be restored before EndLayer.
void CairoPainter::BeginLayer(float alpha) {
    cairo_push_group(cr_);
    layerAlphas_.push_back(Clamp01(alpha));
}

void CairoPainter::EndLayer() {
    if (layerAlphas_.empty()) return;
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, layerAlphas_.back());
    layerAlphas_.pop_back();
}

void CairoPainter::DrawPicture(std::uint64_t key, const Box& bounds, float alpha, const PictureSource& source) {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // Pictures are kept for unrotated, unflipped frames only; anything else is drawn directly.
    const double width = m.xx * bounds.width, height = m.yy * bounds.height;
    const bool isAxisAligned = std::abs(m.yx) < 1e-9 && std::abs(m.xy) < 1e-9 && m.xx > 0 && m.yy > 0;
    if (!isAxisAligned || !(width >= 1) || !(height >= 1) || width * height > kCairoMaxPicturePixels) {
        Painter::DrawPicture(key, bounds, alpha, source);
        return;
    }
    const double left = m.xx * bounds.x + m.x0, top = m.yy * bounds.y + m.y0;
    const double pixelX = std::floor(left), pixelY = std::floor(top);
    // The position is rounded to a quarter pixel: left = 10.3 gives pixel 10 and phase 1, shown at
    // 10.25. The phase runs from 0 to 4, not 3, since 10.9 gives pixel 10 and phase 4, a full
    // pixel of offset inside the picture.
    const auto phaseX = static_cast<std::int8_t>(std::lround((left - pixelX) * 4));
    const auto phaseY = static_cast<std::int8_t>(std::lround((top - pixelY) * 4));
    const PictureKey pictureKey{key, static_cast<std::int32_t>(std::lround(width * 64)),
                                static_cast<std::int32_t>(std::lround(height * 64)), phaseX, phaseY};
    const CairoSurface* kept = pictures_->Find(pictureKey);
    cairo_surface_t* picture = kept ? kept->get() : nullptr;
    if (!picture) {
        // Room for the phase shift plus one spare pixel: width 20.5 at phase 1 gives ceil(20.75) +
        // 1 = 22.
        const int w = static_cast<int>(std::ceil(width + 0.25 * phaseX)) + 1;
        const int h = static_cast<int>(std::ceil(height + 0.25 * phaseY)) + 1;
        picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(picture);
        // The nested painter starts at alpha 1, so the picture is stored at full strength. The key
        // holds no alpha, so fading must wait until the picture is shown.
        CairoPainter painter(cr, cache_, pictures_);
        // Puts the corner of the bounds at the phase offset: with scale 2, bounds.x = -8 and phase
        // 1, the translation is 16.25 and the corner lands at 0.25.
        painter.SetTransform(Affine2{static_cast<float>(m.xx), 0, 0, static_cast<float>(m.yy),
                                     static_cast<float>(0.25 * phaseX - m.xx * bounds.x),
                                     static_cast<float>(0.25 * phaseY - m.yy * bounds.y)});
        source.Draw(painter);
        cairo_destroy(cr);
        cairo_surface_flush(picture);
        const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(picture)) *
                                  static_cast<std::size_t>(cairo_image_surface_get_height(picture));
        // The cache takes ownership here. The newest entry is never dropped by its own addition,
        // so the raw pointer stays good for the paint below. Pictures nested in the source were
        // added before this one.
        pictures_->Add(pictureKey, CairoSurface{picture}, bytes);
    }
    const float shown = Clamp01(alpha) * alpha_;
    if (shown <= 0) return;
    cairo_save(cr_);
    // With no transform and a whole-pixel position, nearest filtering copies pixels one to one, so
    // the kept picture is not blurred. The caller's clip still applies.
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, picture, pixelX, pixelY);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    if (shown >= 0.999f) {
        cairo_paint(cr_);
    } else {
        cairo_paint_with_alpha(cr_, shown);
    }
    cairo_restore(cr_);
}

TextMetrics CairoPainter::MeasureText(std::string_view text, const FontStyle& font) {
    const int style = CairoTextCache::StyleIndex(font);
    const CairoTextCache::ShapedRun& run = cache_->Shape(text, style);
    return TextMetrics{run.advance * font.size, cache_->Ascent(style) * font.size,
                       cache_->Descent(style) * font.size};
}

void CairoPainter::FillText(std::string_view text, Vec2 origin, const FontStyle& font, Color color) {
    if (text.empty() || !(font.size > 0) || color.a * alpha_ <= 0) return;
    const int style = CairoTextCache::StyleIndex(font);
    // This reference stays good through the ScaledFont call below, because fonts and runs live in
    // separate caches.
    const CairoTextCache::ShapedRun& run = cache_->Shape(text, style);
    if (run.glyphs.empty()) return;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    // Cairo expects a scaled font to match the context's matrix apart from translation, hence the
    // lookup with the current one.
    cairo_set_scaled_font(cr_, cache_->ScaledFont(style, font.size, ctm));
    // One buffer shared by every painter on this cache, refilled on each call to avoid an
    // allocation per label.
    std::vector<cairo_glyph_t>& glyphs = cache_->scratch_;
    glyphs.resize(run.glyphs.size());
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
        glyphs[i].index = run.glyphs[i];
        glyphs[i].x = origin.x + run.offsets[i] * font.size;
        // The origin is the left end of the baseline, not the top of the text.
        glyphs[i].y = origin.y;
    }
    SetSource(color);
    cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
}

// ---- Canvas ----

CairoCanvas::CairoCanvas(int width, int height) {
    // The painter does not exist yet, so Create skips the bind and the painter gets the context on
    // the next line.
    Create(width, height);
    painter_ = std::make_unique<CairoPainter>(cr_);
}

CairoCanvas::~CairoCanvas() { DestroySurface(); }

void CairoCanvas::Create(int width, int height) {
    // A zero or negative size, as from a minimised window, becomes one pixel, so there is always
    // an image to draw on.
    width_ = std::clamp(width, 1, 16384);
    height_ = std::clamp(height, 1, 16384);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cr_ = cairo_create(surface_);
    if (painter_) painter_->Bind(cr_);
}

void CairoCanvas::DestroySurface() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
}

// Pointers from Pixels or MutablePixels die with the old image. The new context starts with an
// identity transform and no clip.
void CairoCanvas::Resize(int width, int height) {
    DestroySurface();
    Create(width, height);
}

const unsigned char* CairoCanvas::Pixels() const {
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

unsigned char* CairoCanvas::MutablePixels() {
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

// Tells Cairo that the pixels changed behind its back, so it drops anything it has cached about
// them.
void CairoCanvas::MarkDirty() { cairo_surface_mark_dirty(surface_); }

int CairoCanvas::Stride() const { return cairo_image_surface_get_stride(surface_); }

Color CairoCanvas::PixelAt(int x, int y) const {
    const unsigned char* data = Pixels();
    if (!data || x < 0 || y < 0 || x >= width_ || y >= height_) return kClear;
    std::uint32_t argb = 0;
    // Reading the pixel as one native 32-bit word puts alpha in the top byte on either byte order,
    // so the shifts below need no variants.
    std::memcpy(&argb, data + static_cast<std::size_t>(y) * static_cast<std::size_t>(Stride()) +
                           static_cast<std::size_t>(x) * 4,
                sizeof argb);
    const float a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
    if (a <= 0) return kClear;
    auto channel = [&](int shift) {
        // Undoes the premultiplication: alpha 128 with red 64 gives 0.5. The cap catches a channel
        // stored larger than its alpha, and the zero-alpha return above prevents a division by
        // zero.
        return std::min(1.0f, static_cast<float>((argb >> shift) & 0xFF) / 255.0f / a);
    };
    return Color(channel(16), channel(8), channel(0), a);
}

bool CairoCanvas::WritePng(const std::string& path) {
    if (!surface_) return false;
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace mt
