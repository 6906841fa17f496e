/*
 * Turns a frame's painting calls into Canvas 2D calls on the page. Transform, alpha and clip box
 * are kept here, and Bind or the text and picture code sends the first two on when the canvas
 * holds other values. Path calls grow a pixel box beside the canvas's path; Clip narrows the clip
 * box by it, and BeginLayer sizes its offscreen canvas from that. Pictures and upright text go
 * through a shared cache and fall back to direct drawing. The current canvas is one value for all
 * painters, so a method names its canvas before it draws.
 */
#include "frontends/web/canvas_painter.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The canvas calls (web_library.js).
extern "C" {
void mt_c_use(int id);
int mt_c_new(int width, int height);
void mt_c_free(int id);
void mt_c_save();
void mt_c_restore();
void mt_c_transform(float a, float b, float c, float d, float e, float f);
void mt_c_alpha(float alpha);
void mt_c_begin();
void mt_c_move(float x, float y);
void mt_c_line(float x, float y);
void mt_c_cubic(float x1, float y1, float x2, float y2, float x, float y);
void mt_c_arc(float x, float y, float radius, float from, float to, int isCounterClockwise);
void mt_c_close();
void mt_c_fill(std::uint32_t rgba, int isEvenOdd);
void mt_c_gradient(float x0, float y0, std::uint32_t rgba0, float x1, float y1, std::uint32_t rgba1);
void mt_c_stroke(std::uint32_t rgba, float width, int cap, int join);
void mt_c_clip(int isEvenOdd);
void mt_c_clear(std::uint32_t rgba);
void mt_c_draw(int id, float x, float y);
void mt_c_text(const char* text, int length, float x, float y, float px, int style, std::uint32_t rgba);
float mt_c_measure(const char* text, int length, int style);
void mt_c_font_box(int style, float* out);
}

namespace mt {

namespace {

// The canvas the page draws on now, shared by every painter (pictures are drawn by painters of
// their own, in the middle of another painter's frame).
int currentCanvas = -1;

void UseCanvas(int id) {
    if (currentCanvas != id) {
        mt_c_use(id);
        currentCanvas = id;
    }
}

// The reset to -1 makes the next UseCanvas reach the page even when the new id equals the one
// remembered before.
int NewCanvas(int width, int height) {
    const int id = mt_c_new(std::max(1, width), std::max(1, height));
    currentCanvas = -1;  // the id may be an old one's, handed out again
    return id;
}

// NaN and both infinities come out as 0, so an infinite alpha hides the drawing instead of making
// it opaque.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Red goes in the top byte, alpha in the lowest: (1, 0.5, 0, 1) gives 0xFF8000FF, as 127.5 rounds
// to 128.
std::uint32_t Pack(Color c, float alphaScale = 1) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(Clamp01(v) * 255.0f)); };
    return (byte(c.r) << 24) | (byte(c.g) << 16) | (byte(c.b) << 8) | byte(c.a * alphaScale);
}

// Exact comparison. A NaN would never match itself, so ApplyTransform replaces such maps before it
// asks.
bool SameMap(const Affine2& x, const Affine2& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

// Bounded before the cast, because converting a float outside int's range is undefined.
int Whole(float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); }

// An inside-out box: the first point given to Grow sets all four sides. Clipping with no path
// leaves the clip box inside out too, which counts as empty.
constexpr PixelRect kNoPath{INFINITY, INFINITY, -INFINITY, -INFINITY};

}  // namespace

// ---- Text ----

float CanvasTextCache::Advance(std::string_view text, int style) {
    style = std::clamp(style, 0, 3);
    std::string key;
    key.reserve(text.size() + 1);
    key += static_cast<char>('0' + style);
    key += text;
    if (const float* kept = runs_.Find(key)) return *kept;
    const float advance = text.empty() ? 0.0f
                                       : mt_c_measure(text.data(), static_cast<int>(text.size()), style);
    return runs_.Add(std::move(key), std::isfinite(advance) ? advance : 0.0f);
}

const std::array<float, 2>& CanvasTextCache::Box(int style) {
    const auto index = static_cast<std::size_t>(std::clamp(style, 0, 3));
    if (!hasBox_[index]) {
        // These stand if the page writes nothing. Whatever is here after the call is kept for the
        // style and not asked for again.
        std::array<float, 2> box{0.93f, 0.24f};
        mt_c_font_box(static_cast<int>(index), box.data());
        boxes_[index] = box;
        hasBox_[index] = true;
    }
    return boxes_[index];
}

// ---- Pictures ----

CanvasId& CanvasId::operator=(CanvasId&& o) noexcept {
    // The canvas held so far is freed first, then the other's id is taken and zeroed there, so one
    // canvas is not freed twice. Without the self check, an object assigned to itself would keep
    // the id of a freed canvas.
    if (this != &o) {
        if (id_ != 0) mt_c_free(id_);
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

CanvasId::~CanvasId() {
    if (id_ != 0) mt_c_free(id_);
}

// ---- Painter ----

CanvasPainter::CanvasPainter(int target, int widthPx, int heightPx, std::shared_ptr<CanvasTextCache> text,
                             std::shared_ptr<CanvasPictureCache> pictures)
    : canvas_(target),
      width_(widthPx),
      height_(heightPx),
      text_(text ? std::move(text) : std::make_shared<CanvasTextCache>()),
      pictures_(pictures ? std::move(pictures) : std::make_shared<CanvasPictureCache>(kCanvasPictureBudget)),
      clip_{0, 0, static_cast<float>(widthPx), static_cast<float>(heightPx)},
      path_(kNoPath) {}

void CanvasPainter::BeginFrame(int widthPx, int heightPx) {
    for (const Layer& layer : layers_) mt_c_free(layer.canvas);
    layers_.clear();
    states_.clear();
    width_ = widthPx;
    height_ = heightPx;
    transform_ = Affine2{};
    alpha_ = 1;
    clip_ = PixelRect{0, 0, static_cast<float>(widthPx), static_cast<float>(heightPx)};
    originX_ = originY_ = 0;
    // Nothing is assumed about the canvas at the start of a frame: the first Bind sends both
    // transform and alpha.
    isApplied_ = false;
    path_ = kNoPath;
}

void CanvasPainter::HandOver() {
    pictures_->Clear();
    currentCanvas = -1;
    isApplied_ = false;
}

void CanvasPainter::ApplyTransform(const Affine2& m) {
    // Maps are in the target's pixels, but a layer's canvas starts at its own corner: with the
    // origin at x 100, a tx of 130 is sent as 30.
    Affine2 full{m.a, m.b, m.c, m.d, m.tx - originX_, m.ty - originY_};
    const bool isFinite = std::isfinite(full.a) && std::isfinite(full.b) && std::isfinite(full.c) &&
                          std::isfinite(full.d) && std::isfinite(full.tx) && std::isfinite(full.ty);
    // The canvas ignores a map with a NaN in it and would keep the old one.
    if (!isFinite) full = Affine2{0, 0, 0, 0, 0, 0};
    if (isApplied_ && SameMap(full, appliedTransform_)) return;
    mt_c_transform(full.a, full.b, full.c, full.d, full.tx, full.ty);
    appliedTransform_ = full;
}

void CanvasPainter::ApplyAlpha(float alpha) {
    if (isApplied_ && alpha == appliedAlpha_) return;
    mt_c_alpha(alpha);
    appliedAlpha_ = alpha;
}

void CanvasPainter::Bind() {
    UseCanvas(canvas_);
    ApplyTransform(transform_);
    ApplyAlpha(alpha_);
    // Set after both calls. Set between them, ApplyAlpha could trust an outdated appliedAlpha_ and
    // skip a needed call.
    isApplied_ = true;
}

// Nothing is sent to the page here. SaveCanvas fills in the last three values if a clip follows;
// -1 means the alpha is unknown.
void CanvasPainter::Save() { states_.push_back(State{transform_, alpha_, clip_, false, Affine2{}, -1}); }

void CanvasPainter::SaveCanvas() {
    if (states_.empty()) return;
    // A layer's own canvas goes away with the layer, clip and all.
    if (!layers_.empty() && states_.size() <= layers_.back().depth) return;
    State& s = states_.back();
    if (s.isCanvasSaved) return;
    UseCanvas(canvas_);
    mt_c_save();
    s.isCanvasSaved = true;
    // What the canvas holds is recorded, not what the painter wants, since mt_c_restore brings
    // back exactly that.
    s.appliedTransform = appliedTransform_;
    s.appliedAlpha = isApplied_ ? appliedAlpha_ : -1;
}

void CanvasPainter::Restore() {
    if (states_.empty()) return;  // unbalanced: ignored, as the canvas does
    // A layer's own saves end with it.
    if (!layers_.empty() && states_.size() <= layers_.back().depth) return;
    const State s = states_.back();
    states_.pop_back();
    transform_ = s.transform;
    alpha_ = s.alpha;
    clip_ = s.clip;
    // No clip was made under this Save, so the canvas was not saved and the applied values still
    // describe it. The next Bind sends any difference.
    if (!s.isCanvasSaved) return;
    UseCanvas(canvas_);
    mt_c_restore();
    // The canvas is back to what it had when it was saved.
    isApplied_ = s.appliedAlpha >= 0;
    appliedTransform_ = s.appliedTransform;
    appliedAlpha_ = s.appliedAlpha;
}

void CanvasPainter::SetTransform(const Affine2& m) { transform_ = m; }

// Replaces the alpha in force and does not multiply with it.
void CanvasPainter::SetGlobalAlpha(float alpha) { alpha_ = Clamp01(alpha); }

// Points come in the target's pixels, also inside a layer, so the box can be compared with clip_.
// A NaN coordinate loses each comparison and leaves the box as it was.
void CanvasPainter::Grow(Vec2 p) {
    path_.left = std::min(path_.left, p.x);
    path_.top = std::min(path_.top, p.y);
    path_.right = std::max(path_.right, p.x);
    path_.bottom = std::max(path_.bottom, p.y);
}

void CanvasPainter::BeginPath() {
    UseCanvas(canvas_);
    mt_c_begin();
    path_ = kNoPath;
}

// Canvas 2D maps a point when it is added to the path, so the transform must be in place now and
// not just at the fill.
void CanvasPainter::MoveTo(Vec2 p) {
    Bind();
    mt_c_move(p.x, p.y);
    Grow(transform_.Apply(p));
}

void CanvasPainter::LineTo(Vec2 p) {
    Bind();
    mt_c_line(p.x, p.y);
    Grow(transform_.Apply(p));
}

// The box may be larger than the curve: from (0,0) through (0,10) and (10,10) to (10,0) the curve
// reaches y 7.5, the box 10.
void CanvasPainter::CubicTo(Vec2 c1, Vec2 c2, Vec2 p) {
    Bind();
    mt_c_cubic(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
    // The curve stays inside its control points' hull.
    for (Vec2 q : {c1, c2, p}) Grow(transform_.Apply(q));
}

void CanvasPainter::Arc(Vec2 centre, float radius, float fromAngle, float toAngle, bool isCounterClockwise) {
    if (!(radius > 0) || !std::isfinite(radius)) return;
    Bind();
    mt_c_arc(centre.x, centre.y, radius, fromAngle, toAngle, isCounterClockwise ? 1 : 0);
    const Vec2 c = transform_.Apply(centre);
    const Affine2& m = transform_;
    // Half the width and height of the mapped circle: radius 10 with a = 3 and c = 4 gives rx 50.
    // The whole circle is counted even for a short arc.
    const float rx = radius * std::hypot(m.a, m.c), ry = radius * std::hypot(m.b, m.d);
    Grow({c.x - rx, c.y - ry});
    Grow({c.x + rx, c.y + ry});
}

void CanvasPainter::ClosePath() {
    UseCanvas(canvas_);
    mt_c_close();
}

void CanvasPainter::Fill(Color color, FillRule rule) {
    if (color.a * alpha_ <= 0) return;
    Bind();
    // The colour goes with its own alpha alone, as the canvas multiplies in the global one.
    // Packing both would count alpha_ twice.
    mt_c_fill(Pack(color), rule == FillRule::EvenOdd ? 1 : 0);
}

void CanvasPainter::FillLinearGradient(Vec2 from, Color a, Vec2 to, Color b) {
    Bind();
    mt_c_gradient(from.x, from.y, Pack(a), to.x, to.y, Pack(b));
}

void CanvasPainter::Stroke(Color color, const StrokeStyle& style) {
    // Written as a negation so that a NaN width is skipped as well.
    if (color.a * alpha_ <= 0 || !(style.width > 0)) return;
    Bind();
    const int cap = style.cap == LineCap::Butt ? 0 : style.cap == LineCap::Square ? 2 : 1;
    const int join = style.join == LineJoin::Miter ? 0 : style.join == LineJoin::Bevel ? 2 : 1;
    mt_c_stroke(Pack(color), style.width, cap, join);
}

void CanvasPainter::Clip(FillRule rule) {
    // This must come before the clip: a canvas clip can only shrink, and restoring a state saved
    // earlier is what undoes it.
    SaveCanvas();
    UseCanvas(canvas_);
    mt_c_clip(rule == FillRule::EvenOdd ? 1 : 0);
    // The box is cut by the path's bounds, not its shape: a clip of 0 to 100 and a path of 20 to
    // 150 leave 20 to 100.
    clip_.left = std::max(clip_.left, path_.left);
    clip_.top = std::max(clip_.top, path_.top);
    clip_.right = std::min(clip_.right, path_.right);
    clip_.bottom = std::min(clip_.bottom, path_.bottom);
}

void CanvasPainter::Clear(Color color) {
    UseCanvas(canvas_);
    mt_c_clear(Pack(color));
}

void CanvasPainter::BeginLayer(float alpha) {
    // As large as the clip, inside the target.
    const float left = std::max(std::floor(clip_.left), 0.0f), top = std::max(std::floor(clip_.top), 0.0f);
    // Rounded outwards to keep partly covered edge pixels: 10.4 to 50.2 becomes 10 to 51, a canvas
    // 41 wide.
    const float right = std::min(std::ceil(clip_.right), static_cast<float>(width_));
    const float bottom = std::min(std::ceil(clip_.bottom), static_cast<float>(height_));
    // With nothing visible the layer still gets a canvas, 1 by 1 with alpha 0, so the calls up to
    // EndLayer have somewhere to go.
    const bool isEmpty = !(right > left && bottom > top);
    const float x = isEmpty ? 0 : left, y = isEmpty ? 0 : top;
    const int w = isEmpty ? 1 : Whole(right - left), h = isEmpty ? 1 : Whole(bottom - top);
    Layer layer{NewCanvas(w, h), canvas_, isEmpty ? 0.0f : Clamp01(alpha), x, y, originX_, originY_,
                states_.size()};
    // The layer begins with the state around it and gives it back when it ends.
    states_.push_back(State{transform_, alpha_, clip_, false, Affine2{}, -1});
    // Counted after the push, so it includes the layer's own state. With two saves open it is 3,
    // and a Restore at depth 3 does nothing: that state is left for EndLayer.
    layer.depth = states_.size();
    layers_.push_back(layer);
    canvas_ = layer.canvas;
    originX_ = x;
    originY_ = y;
    // A new canvas: identity transform, alpha 1.
    appliedTransform_ = Affine2{};
    appliedAlpha_ = 1;
    isApplied_ = true;
}

void CanvasPainter::EndLayer() {
    if (layers_.empty()) return;
    const Layer layer = layers_.back();
    layers_.pop_back();
    // Drops saves left open inside the layer, down to the layer's own state, which is then given
    // back.
    states_.resize(std::min(states_.size(), layer.depth));
    if (!states_.empty()) {
        const State& s = states_.back();
        transform_ = s.transform;
        alpha_ = s.alpha;
        clip_ = s.clip;
        states_.pop_back();
    }
    canvas_ = layer.parentCanvas;
    originX_ = layer.parentX;
    originY_ = layer.parentY;
    // The applied values describe the layer's canvas, not the parent's.
    isApplied_ = false;
    UseCanvas(canvas_);
    // The parent's origin must be back by now, as it is subtracted here: a layer at x 30 in a
    // parent at x 10 lands at 20.
    ApplyTransform(Affine2{});
    // alpha_ is left out because it was in force while the layer's contents were drawn.
    ApplyAlpha(layer.alpha);
    isApplied_ = true;
    if (layer.alpha > 0) mt_c_draw(layer.canvas, layer.x, layer.y);
    mt_c_free(layer.canvas);
}

void CanvasPainter::DrawPicture(std::uint64_t key, const Box& bounds, float alpha, const PictureSource& source) {
    const Affine2& m = transform_;
    // Pictures are kept for unrotated, unflipped frames only; anything else is drawn directly.
    const double width = static_cast<double>(m.a) * bounds.width, height = static_cast<double>(m.d) * bounds.height;
    const bool isAxisAligned = std::abs(m.b) < 1e-9f && std::abs(m.c) < 1e-9f && m.a > 0 && m.d > 0;
    if (!isAxisAligned || !(width >= 1) || !(height >= 1) ||
        width * height > kCanvasMaxPicturePixels) {
        Painter::DrawPicture(key, bounds, alpha, source);
        return;
    }
    const double left = static_cast<double>(m.a) * bounds.x + m.tx, top = static_cast<double>(m.d) * bounds.y + m.ty;
    const double pixelX = std::floor(left), pixelY = std::floor(top);
    // Quarter pixels from 0 to 4: 10.3 gives pixel 10 and phase 1, 10.9 gives pixel 10 and phase
    // 4, which amounts to 11.
    const auto phaseX = static_cast<std::int8_t>(std::lround((left - pixelX) * 4));
    const auto phaseY = static_cast<std::int8_t>(std::lround((top - pixelY) * 4));
    const PictureKey pictureKey{key, static_cast<std::int32_t>(std::lround(width * 64)),
                                static_cast<std::int32_t>(std::lround(height * 64)), phaseX, phaseY};
    const CanvasId* kept = pictures_->Find(pictureKey);
    int picture = kept ? kept->Get() : 0;
    if (picture == 0 && !pictures_->IsWorthKeeping(pictureKey)) {
        Painter::DrawPicture(key, bounds, alpha, source);
        return;
    }
    if (picture == 0) {
        const int w = static_cast<int>(std::ceil(width + 0.25 * phaseX)) + 1;
        const int h = static_cast<int>(std::ceil(height + 0.25 * phaseY)) + 1;
        picture = NewCanvas(w, h);
        CanvasPainter painter(picture, w, h, text_, pictures_);
        // Puts the top-left corner of the bounds at the phase: with m.a 2, bounds.x 5 and phase 1
        // the offset is -9.75, so 5 maps to 0.25. The alpha is left for the compositing, so a
        // fading picture keeps its canvas.
        painter.SetTransform(Affine2{m.a, 0, 0, m.d, static_cast<float>(0.25 * phaseX - m.a * bounds.x),
                                     static_cast<float>(0.25 * phaseY - m.d * bounds.y)});
        source.Draw(painter);
        // The cache owns the canvas from here and counts 4 bytes a pixel.
        pictures_->Add(pictureKey, CanvasId{picture}, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    }
    const float shown = Clamp01(alpha) * alpha_;
    if (shown <= 0) return;
    // Painting the picture made its canvas the current one. It is then copied at whole pixels
    // without scaling, which keeps it sharp.
    UseCanvas(canvas_);
    ApplyTransform(Affine2{});
    ApplyAlpha(shown);
    isApplied_ = true;
    mt_c_draw(picture, static_cast<float>(pixelX), static_cast<float>(pixelY));
}

TextMetrics CanvasPainter::MeasureText(std::string_view text, const FontStyle& font) {
    const int style = CanvasTextCache::StyleIndex(font);
    return TextMetrics{text_->Advance(text, style) * font.size, text_->Ascent(style) * font.size,
                       text_->Descent(style) * font.size};
}

bool CanvasPainter::FillTextPicture(std::string_view text, Vec2 origin, const FontStyle& font, Color color) {
    const Affine2& m = transform_;
    // Upright and unstretched only: the run is drawn in pixel units, the map being a scale.
    const bool isUpright = m.b == 0 && m.c == 0 && m.a > 0 && std::abs(m.d - m.a) <= 1e-5f * m.a;
    const double px = static_cast<double>(font.size) * m.a;
    if (!isUpright || !(px >= 1 && px <= 256)) return false;
    const double x = static_cast<double>(m.a) * origin.x + m.tx, y = static_cast<double>(m.d) * origin.y + m.ty;
    // Also turns away NaN, and keeps the rounding below within range.
    if (!(std::abs(x) < 1e6 && std::abs(y) < 1e6)) return false;
    const double pixelX = std::floor(x), pixelY = std::floor(y);
    const auto phaseX = static_cast<std::int8_t>(std::lround((x - pixelX) * 4));
    const auto phaseY = static_cast<std::int8_t>(std::lround((y - pixelY) * 4));
    const int style = CanvasTextCache::StyleIndex(font);
    const std::uint32_t rgb = Pack(color) | 0xFF;
    // FNV-1a over the run, its style and its colour; drawn opaque and composited with the
    // colour's alpha, so a fading run keeps its picture.
    std::uint64_t source = 0x84222325cbf29ce4ULL;
    auto add = [&](unsigned char byte) {
        source ^= byte;
        source *= 0x100000001b3ULL;
    };
    for (char ch : text) add(static_cast<unsigned char>(ch));
    add(static_cast<unsigned char>(style));
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<unsigned char>(rgb >> shift));
    // Height -1 keeps runs apart from sprite pictures of the same size.
    const PictureKey key{source, static_cast<std::int32_t>(std::lround(px * 64)), -1, phaseX, phaseY};
    // Room around the advance box for italic and bold overhangs.
    const int margin = static_cast<int>(std::ceil(px * 0.2)) + 2;
    // The baseline's row in the picture: at 20 px with an ascent of 0.93 the margin is 6 and top
    // is 19 + 6 = 25.
    const int top = static_cast<int>(std::ceil(text_->Ascent(style) * px)) + margin;
    const CanvasId* kept = pictures_->Find(key);
    int picture = kept ? kept->Get() : 0;
    if (picture == 0) {
        if (!pictures_->IsWorthKeeping(key)) return false;
        const int w = static_cast<int>(std::ceil(text_->Advance(text, style) * px)) + 2 * margin + 1;
        const int h = top + static_cast<int>(std::ceil(text_->Descent(style) * px)) + margin + 1;
        // Tested before a canvas is made, so there is none to give back. The product is taken in
        // long long so it cannot overflow int.
        if (static_cast<long long>(w) * h > kCanvasMaxPicturePixels) return false;
        picture = NewCanvas(w, h);
        UseCanvas(picture);
        mt_c_text(text.data(), static_cast<int>(text.size()), static_cast<float>(margin + 0.25 * phaseX),
                  static_cast<float>(top + 0.25 * phaseY), static_cast<float>(px), style, rgb);
        pictures_->Add(key, CanvasId{picture}, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    }
    UseCanvas(canvas_);
    ApplyTransform(Affine2{});
    ApplyAlpha(Clamp01(color.a) * alpha_);
    isApplied_ = true;
    // Takes off the room added around the run: x 100.5 with margin 6 is drawn at 6.5 in the
    // picture, and the picture at 94.
    mt_c_draw(picture, static_cast<float>(pixelX - margin), static_cast<float>(pixelY - top));
    return true;
}

void CanvasPainter::FillText(std::string_view text, Vec2 origin, const FontStyle& font, Color color) {
    if (text.empty() || !(font.size > 0) || color.a * alpha_ <= 0) return;
    if (FillTextPicture(text, origin, font, color)) return;
    // Drawn in pixel units: the map's scale goes into the font size.
    const Affine2& m = transform_;
    // Size 8 under a scale of 2 becomes size 16 under a scale of 1, with the origin doubled. A map
    // that flattens everything has scale 0 and draws nothing, which also avoids dividing by zero.
    const float scale = std::sqrt(std::abs(m.Determinant()));
    if (!(scale > 1e-6f) || !std::isfinite(scale)) return;
    UseCanvas(canvas_);
    ApplyTransform(Affine2{m.a / scale, m.b / scale, m.c / scale, m.d / scale, m.tx, m.ty});
    ApplyAlpha(alpha_);
    isApplied_ = true;
    mt_c_text(text.data(), static_cast<int>(text.size()), origin.x * scale, origin.y * scale, font.size * scale,
              CanvasTextCache::StyleIndex(font), Pack(color));
}

}  // namespace mt
