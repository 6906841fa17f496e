#include "render/repaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "render/scene_renderer.h"

namespace mt {

namespace {

// Every piece's box is drawn this much wider than its geometry, in pixels: antialiasing, pictures
// put on whole pixels with a sub-pixel phase, hinting.
constexpr float kSlackPx = 3;
// Text ink may pass its advance box (italics, bold, accents): this much of the em each way.
constexpr float kTextOverhangEm = 0.5f;
// The miter limit both canvases use.
constexpr float kMiterLimit = 10;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A box in pixels, in floats (empty: left > right).
struct FloatBox {
    float left = std::numeric_limits<float>::infinity(), top = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity(), bottom = -std::numeric_limits<float>::infinity();

    bool IsEmpty() const { return !(right >= left && bottom >= top); }
    void Grow(Vec2 p) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    void Grow(const FloatBox& o) {
        if (o.IsEmpty()) return;
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
    FloatBox Widened(float by) const {
        if (IsEmpty()) return *this;
        return {left - by, top - by, right + by, bottom + by};
    }
    FloatBox Intersect(const FloatBox& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
};

bool IsFinite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::uint32_t Bits(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Folds words into a 64-bit hash, in order.
struct Hasher {
    std::uint64_t value = 0x6A09E667F3BCC908ULL;

    void Word(std::uint64_t v) {
        value = (value ^ v) * 0x9E3779B97F4A7C15ULL;
        value ^= value >> 31;
    }
    void Op(std::uint64_t code) { Word(code << 56 | 0x5Au); }
    void Add(float v) { Word(Bits(v)); }
    void Add(Vec2 p) { Word(std::uint64_t{Bits(p.x)} << 32 | Bits(p.y)); }
    void Add(Color c) {
        Add(Vec2{c.r, c.g});
        Add(Vec2{c.b, c.a});
    }
    void Add(const Affine2& m) {
        Add(Vec2{m.a, m.b});
        Add(Vec2{m.c, m.d});
        Add(Vec2{m.tx, m.ty});
    }
    void Add(std::string_view text) {
        Word(text.size());
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, text.data() + i, 8);
            Word(chunk);
        }
        if (i < text.size()) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, text.data() + i, text.size() - i);
            Word(chunk);
        }
    }
    std::uint64_t Value() const { return value ^ (value >> 29); }
};

// A painter that paints nothing: it records each piece the walk would paint as a hash and a box.
// Paths are hashed as they are built (points with the transform they were added under) and
// boxed in pixels; the clip is kept as a hash of its paths and the box they bound.
class RecordingPainter final : public Painter {
public:
    // `before`, when given, is the frame before on the same target: a piece found there at the
    // same place in the order takes its box from it (the same hash, the same box).
    RecordingPainter(Painter& measurer, FrameRecord& out, const FrameRecord* before)
        : measurer_(measurer), out_(out), before_(before) {
        target_ = FloatBox{0, 0, static_cast<float>(out.width), static_cast<float>(out.height)};
        state_.clip = target_;
        SetTransform(Affine2{});
    }

    void Save() override { stack_.push_back(state_); }
    void Restore() override {
        // A layer's own saves end with it; unbalanced restores are ignored, as the canvas does.
        if (stack_.size() <= LayerFloor()) return;
        state_ = stack_.back();
        stack_.pop_back();
    }
    void SetTransform(const Affine2& m) override {
        state_.transform = m;
        Hasher h;
        h.Add(m);
        state_.transformHash = h.Value();
        const bool isFinite = std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) &&
                              std::isfinite(m.d) && std::isfinite(m.tx) && std::isfinite(m.ty);
        state_.isTransformFinite = isFinite;
        // The widest any unit is stretched (the Frobenius norm bounds the largest singular value).
        state_.scale = isFinite ? std::sqrt(m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d) : 0;
    }
    Affine2 GetTransform() const override { return state_.transform; }
    void SetGlobalAlpha(float alpha) override {
        state_.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
    }
    float GlobalAlpha() const override { return state_.alpha; }

    void BeginPath() override {
        path_ = Hasher{};
        pathBox_ = FloatBox{};
        isPathUnbounded_ = false;
    }
    void MoveTo(Vec2 p) override {
        PathOp(6);
        path_.Add(p);
        GrowPath(p);
    }
    void LineTo(Vec2 p) override {
        PathOp(7);
        path_.Add(p);
        GrowPath(p);
    }
    void CubicTo(Vec2 c1, Vec2 c2, Vec2 p) override {
        PathOp(8);
        path_.Add(c1);
        path_.Add(c2);
        path_.Add(p);
        // The curve stays inside its control points' hull.
        GrowPath(c1);
        GrowPath(c2);
        GrowPath(p);
    }
    void Arc(Vec2 centre, float radius, float fromAngle, float toAngle, bool isCounterClockwise) override {
        PathOp(9);
        path_.Add(centre);
        path_.Add(radius);
        path_.Add(fromAngle);
        path_.Add(toAngle);
        path_.Word(isCounterClockwise ? 1 : 0);
        GrowPath(centre);
        if (!std::isfinite(radius)) {
            isPathUnbounded_ = true;
            return;
        }
        const float r = std::abs(radius);
        const Affine2& m = state_.transform;
        const Vec2 c = m.Apply(centre);
        const float rx = r * std::hypot(m.a, m.c), ry = r * std::hypot(m.b, m.d);
        GrowDevice({c.x - rx, c.y - ry});
        GrowDevice({c.x + rx, c.y + ry});
    }
    void ClosePath() override { PathOp(10); }

    void Fill(Color color, FillRule rule) override {
        Hasher h = Piece(11);
        h.Word(path_.Value());
        h.Add(color);
        h.Word(static_cast<std::uint64_t>(rule));
        if (IsAsBefore(h)) return;
        Emit(h, color.a * state_.alpha > 0 ? PathBox() : FloatBox{});
    }
    void FillLinearGradient(Vec2 from, Color a, Vec2 to, Color b) override {
        Hasher h = Piece(12);
        h.Word(path_.Value());
        h.Word(state_.transformHash);
        h.Add(from);
        h.Add(a);
        h.Add(to);
        h.Add(b);
        if (IsAsBefore(h)) return;
        Emit(h, PathBox());
    }
    void Stroke(Color color, const StrokeStyle& style) override {
        Hasher h = Piece(13);
        h.Word(path_.Value());
        h.Word(state_.transformHash);
        h.Add(color);
        h.Add(style.width);
        h.Word(static_cast<std::uint64_t>(style.cap) << 8 | static_cast<std::uint64_t>(style.join));
        if (IsAsBefore(h)) return;
        if (!(color.a * state_.alpha > 0) || !(style.width > 0)) {
            Emit(h, FloatBox{});
            return;
        }
        float reach = std::abs(style.width) / 2;
        if (style.join == LineJoin::Miter) reach *= kMiterLimit;
        if (style.cap == LineCap::Square) reach *= 1.5f;
        reach *= state_.scale;
        Emit(h, std::isfinite(reach) ? PathBox().Widened(reach) : Unbounded());
    }
    void Clip(FillRule rule) override {
        Hasher h;
        h.Word(state_.clipHash);
        h.Word(path_.Value());
        h.Word(static_cast<std::uint64_t>(rule));
        state_.clipHash = h.Value();
        state_.clip = state_.clip.Intersect(PathBox());
    }
    void Clear(Color color) override {
        Hasher h = Piece(15);
        h.Add(color);
        if (!(color.a >= 1)) out_.hasTranslucentClear = true;
        // Ignores the transform, the alpha and the clip.
        EmitClipped(h.Value(), target_);
    }
    void BeginLayer(float alpha) override {
        Layer layer;
        layer.hash = Piece(16);
        layer.hash.Add(std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f);
        layer.saved = state_;
        layer.depth = stack_.size();
        layers_.push_back(layer);
    }
    void EndLayer() override {
        if (layers_.empty()) return;
        Layer layer = layers_.back();
        layers_.pop_back();
        // The layer gives back the state around it.
        stack_.resize(std::min(stack_.size(), layer.depth));
        state_ = layer.saved;
        layer.hash.Op(17);
        EmitClipped(layer.hash.Value(), layer.box);
    }
    void DrawPicture(std::uint64_t key, const Box& bounds, float alpha, const PictureSource&) override {
        Hasher h = Piece(18);
        h.Word(state_.transformHash);
        h.Word(key);
        h.Add(Vec2{bounds.x, bounds.y});
        h.Add(Vec2{bounds.width, bounds.height});
        h.Add(alpha);
        if (IsAsBefore(h)) return;
        if (!(alpha * state_.alpha > 0)) {
            Emit(h, FloatBox{});
            return;
        }
        // Drawn as its shapes whenever the painter does not keep it as a finished picture.
        Emit(h, Corners(bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height));
    }

    TextMetrics MeasureText(std::string_view text, const FontStyle& font) override {
        return measurer_.MeasureText(text, font);
    }
    void FillText(std::string_view text, Vec2 origin, const FontStyle& font, Color color) override {
        Hasher h = Piece(19);
        h.Word(state_.transformHash);
        h.Add(text);
        h.Add(origin);
        h.Add(font.size);
        h.Word((font.isBold ? 1u : 0u) | (font.isItalic ? 2u : 0u));
        h.Add(color);
        if (IsAsBefore(h)) return;
        if (text.empty() || !(font.size > 0) || !(color.a * state_.alpha > 0)) {
            Emit(h, FloatBox{});
            return;
        }
        const TextMetrics metrics = measurer_.MeasureText(text, font);
        const float em = font.size, over = kTextOverhangEm * em;
        const float ascent = std::max(metrics.ascent, em), descent = std::max(metrics.descent, 0.3f * em);
        Emit(h, Corners(origin.x - over, origin.y - ascent - over, origin.x + std::max(metrics.width, 0.0f) + over,
                        origin.y + descent + over));
    }

private:
    struct State {
        Affine2 transform;
        std::uint64_t transformHash = 0;
        float scale = 1;
        bool isTransformFinite = true;
        float alpha = 1;
        std::uint64_t clipHash = 0;
        FloatBox clip;
    };
    struct Layer {
        Hasher hash;
        FloatBox box;
        State saved;
        std::size_t depth = 0;
    };

    std::size_t LayerFloor() const { return layers_.empty() ? 0 : layers_.back().depth; }

    // A drawing piece's hash so far: what it is, with the alpha and the clip it is drawn under.
    Hasher Piece(std::uint64_t code) const {
        Hasher h;
        h.Op(code);
        h.Add(state_.alpha);
        h.Word(state_.clipHash);
        return h;
    }
    void PathOp(std::uint64_t code) {
        path_.Op(code);
        path_.Word(state_.transformHash);
    }
    void GrowDevice(Vec2 p) {
        if (IsFinite(p)) {
            pathBox_.Grow(p);
        } else {
            isPathUnbounded_ = true;
        }
    }
    void GrowPath(Vec2 p) {
        if (!state_.isTransformFinite) return;  // the painters draw nothing under a broken map
        GrowDevice(state_.transform.Apply(p));
    }
    FloatBox Unbounded() const { return target_.Widened(1); }
    FloatBox PathBox() const { return isPathUnbounded_ ? Unbounded() : pathBox_; }
    // The box of a rectangle in user units, in pixels.
    FloatBox Corners(float left, float top, float right, float bottom) const {
        if (!state_.isTransformFinite) return FloatBox{};
        FloatBox box;
        for (Vec2 p : {Vec2{left, top}, Vec2{right, top}, Vec2{left, bottom}, Vec2{right, bottom}}) {
            const Vec2 q = state_.transform.Apply(p);
            if (!IsFinite(q)) return Unbounded();
            box.Grow(q);
        }
        return box;
    }
    bool IsAsBefore(const Hasher& h) {
        if (!before_ || !layers_.empty()) return false;
        const std::size_t at = out_.pieces.size();
        if (at >= before_->pieces.size()) return false;
        const DrawnPiece& earlier = before_->pieces[at];
        if (earlier.hash != h.Value()) return false;
        out_.pieces.push_back(earlier);
        return true;
    }
    void Emit(const Hasher& h, const FloatBox& box) {
        EmitClipped(h.Value(), box.Widened(kSlackPx).Intersect(state_.clip.Widened(kSlackPx)));
    }
    void EmitClipped(std::uint64_t hash, const FloatBox& box) {
        if (!layers_.empty()) {
            Layer& layer = layers_.back();
            layer.hash.Word(hash);
            layer.box.Grow(box);
            return;
        }
        DrawnPiece piece{hash, {}};
        const FloatBox in = box.Intersect(target_);
        if (!in.IsEmpty()) {
            piece.bounds = PixelBox{static_cast<int>(std::floor(in.left)), static_cast<int>(std::floor(in.top)),
                                    static_cast<int>(std::ceil(in.right)), static_cast<int>(std::ceil(in.bottom))};
        }
        out_.pieces.push_back(piece);
    }

    Painter& measurer_;
    FrameRecord& out_;
    const FrameRecord* before_;
    FloatBox target_;
    State state_;
    std::vector<State> stack_;
    std::vector<Layer> layers_;
    Hasher path_;
    FloatBox pathBox_;
    bool isPathUnbounded_ = false;
};

// Paints on `target` inside whole-pixel boxes only: the boxes clip everything, the clear fills
// them, and the pieces the record puts wholly outside them are not sent.
class BoxPainter final : public Painter {
public:
    BoxPainter(Painter& target, const FrameRecord& frame, const std::vector<PixelBox>& boxes)
        : target_(target), frame_(frame), boxes_(boxes) {}

    void Save() override {
        if (!skipping_) target_.Save();
    }
    void Restore() override {
        if (!skipping_) target_.Restore();
    }
    void SetTransform(const Affine2& m) override {
        transform_ = m;
        if (!skipping_) target_.SetTransform(m);
    }
    Affine2 GetTransform() const override { return skipping_ ? transform_ : target_.GetTransform(); }
    void SetGlobalAlpha(float alpha) override {
        alpha_ = alpha;
        if (!skipping_) target_.SetGlobalAlpha(alpha);
    }
    float GlobalAlpha() const override { return skipping_ ? alpha_ : target_.GlobalAlpha(); }

    void BeginPath() override {
        if (!skipping_) target_.BeginPath();
    }
    void MoveTo(Vec2 p) override {
        if (!skipping_) target_.MoveTo(p);
    }
    void LineTo(Vec2 p) override {
        if (!skipping_) target_.LineTo(p);
    }
    void CubicTo(Vec2 c1, Vec2 c2, Vec2 p) override {
        if (!skipping_) target_.CubicTo(c1, c2, p);
    }
    void Arc(Vec2 centre, float radius, float fromAngle, float toAngle, bool isCounterClockwise) override {
        if (!skipping_) target_.Arc(centre, radius, fromAngle, toAngle, isCounterClockwise);
    }
    void ClosePath() override {
        if (!skipping_) target_.ClosePath();
    }

    void Fill(Color color, FillRule rule) override {
        if (IsShown()) target_.Fill(color, rule);
    }
    void FillLinearGradient(Vec2 from, Color a, Vec2 to, Color b) override {
        if (IsShown()) target_.FillLinearGradient(from, a, to, b);
    }
    void Stroke(Color color, const StrokeStyle& style) override {
        if (IsShown()) target_.Stroke(color, style);
    }
    void Clip(FillRule rule) override {
        if (!skipping_) target_.Clip(rule);
    }
    void Clear(Color color) override {
        if (!IsShown()) return;
        // Only the boxes: an opaque fill of whole pixels gives what a clear gives.
        PainterState state(target_);
        target_.SetTransform(Affine2{});
        target_.SetGlobalAlpha(1);
        target_.BeginPath();
        for (const PixelBox& b : boxes_) {
            target_.Rect(static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.right - b.left),
                         static_cast<float>(b.bottom - b.top));
        }
        target_.Fill(Color(color.r, color.g, color.b, 1), FillRule::NonZero);
        target_.BeginPath();
    }
    void BeginLayer(float alpha) override {
        if (skipping_) {
            ++skipping_;
            return;
        }
        if (layerDepth_ == 0 && !IsShown()) {
            skipping_ = 1;
            return;
        }
        ++layerDepth_;
        target_.BeginLayer(alpha);
    }
    void EndLayer() override {
        if (skipping_) {
            --skipping_;
            return;
        }
        if (layerDepth_ == 0) return;
        --layerDepth_;
        target_.EndLayer();
    }
    void DrawPicture(std::uint64_t key, const Box& bounds, float alpha, const PictureSource& source) override {
        if (IsShown()) target_.DrawPicture(key, bounds, alpha, source);
    }

    TextMetrics MeasureText(std::string_view text, const FontStyle& font) override {
        return target_.MeasureText(text, font);
    }
    void FillText(std::string_view text, Vec2 origin, const FontStyle& font, Color color) override {
        if (IsShown()) target_.FillText(text, origin, font, color);
    }

private:
    // The next piece: whether it reaches a box. Inside a layer every command is the layer's.
    bool IsShown() {
        if (skipping_) return false;
        if (layerDepth_ > 0) return true;
        const std::size_t index = next_++;
        if (index >= frame_.pieces.size()) return true;  // not as recorded: draw, the clip still holds
        const PixelBox& bounds = frame_.pieces[index].bounds;
        return std::any_of(boxes_.begin(), boxes_.end(), [&](const PixelBox& b) { return b.Overlaps(bounds); });
    }

    Painter& target_;
    const FrameRecord& frame_;
    const std::vector<PixelBox>& boxes_;
    std::size_t next_ = 0;
    int layerDepth_ = 0;  // layers open on the target
    int skipping_ = 0;    // layers open that are not drawn (nested ones counted)
    Affine2 transform_;
    float alpha_ = 1;
};

// Merges boxes until at most `maxBoxes` are left and none overlap, each step joining the pair
// whose union adds the least area.
void MergeBoxes(std::vector<PixelBox>& boxes, int maxBoxes) {
    const std::size_t limit = static_cast<std::size_t>(std::max(1, maxBoxes));
    // Very many: one box around them all.
    if (boxes.size() > 48) {
        PixelBox all = boxes.front();
        for (const PixelBox& b : boxes) all = Union(all, b);
        boxes.assign(1, all);
        return;
    }
    for (;;) {
        std::size_t bestI = 0, bestJ = 0;
        long long bestCost = std::numeric_limits<long long>::max();
        bool mustMerge = boxes.size() > limit;
        bool hasOverlap = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const bool overlaps = boxes[i].Overlaps(boxes[j]);
                const long long cost = Union(boxes[i], boxes[j]).Area() - boxes[i].Area() - boxes[j].Area();
                // Overlapping pairs first, then the cheapest.
                if ((overlaps && !hasOverlap) || (overlaps == hasOverlap && cost < bestCost)) {
                    hasOverlap = hasOverlap || overlaps;
                    bestCost = cost;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        if (!hasOverlap && !mustMerge) return;
        if (bestI == bestJ) return;
        boxes[bestI] = Union(boxes[bestI], boxes[bestJ]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
}

}  // namespace

PixelBox Union(const PixelBox& a, const PixelBox& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void RecordFrame(const Engine& engine, Painter& measurer, int widthPx, int heightPx, FrameRecord& into,
                 const FrameRecord* before, DrawOrderMemo* memo) {
    into.width = widthPx;
    into.height = heightPx;
    into.pieces.clear();
    into.hasTranslucentClear = false;
    const bool isSameTarget = before && before->width == widthPx && before->height == heightPx;
    RecordingPainter recorder(measurer, into, isSameTarget ? before : nullptr);
    into.items = memo ? CollectDrawList(engine, *memo) : CollectDrawList(engine);
    RenderScene(engine, recorder, widthPx, heightPx, into.items);
}

FrameRecord RecordFrame(const Engine& engine, Painter& measurer, int widthPx, int heightPx) {
    FrameRecord frame;
    RecordFrame(engine, measurer, widthPx, heightPx, frame);
    return frame;
}

std::uint64_t Fingerprint(const FrameRecord& frame) {
    Hasher h;
    h.Word(static_cast<std::uint64_t>(static_cast<std::uint32_t>(frame.width)) << 32 |
           static_cast<std::uint32_t>(frame.height));
    for (const DrawnPiece& piece : frame.pieces) h.Word(piece.hash);
    return h.Value();
}

std::uint64_t FrameFingerprint(const Engine& engine, Painter& measurer, int widthPx, int heightPx) {
    return Fingerprint(RecordFrame(engine, measurer, widthPx, heightPx));
}

std::vector<PixelBox> ChangedBoxes(const FrameRecord& before, const FrameRecord& after, int maxBoxes) {
    std::vector<PixelBox> boxes;
    if (before.width != after.width || before.height != after.height) {
        boxes.push_back(PixelBox{0, 0, after.width, after.height});
        return boxes;
    }
    // The usual frame: the same pieces as before, or the same but for a few in the middle.
    std::size_t head = 0;
    const std::size_t both = std::min(before.pieces.size(), after.pieces.size());
    while (head < both && before.pieces[head].hash == after.pieces[head].hash) ++head;
    if (head == before.pieces.size() && head == after.pieces.size()) return boxes;
    // Each of this frame's pieces takes the first earlier one with its hash after the last one
    // taken, so the pieces taken keep their order. The earlier pieces are found by hash in an
    // open table, those of one hash chained in order.
    const std::size_t count = before.pieces.size();
    std::size_t size = 16;
    while (size < 2 * (count - head)) size *= 2;
    const std::size_t mask = size - 1;
    std::vector<std::size_t> slots(size, kNone);  // the first earlier piece of each hash
    std::vector<std::size_t> later(count, kNone);  // the next earlier piece of the same hash
    auto slotOf = [&](std::uint64_t hash) {
        std::size_t at = static_cast<std::size_t>(hash ^ (hash >> 32)) & mask;
        while (slots[at] != kNone && before.pieces[slots[at]].hash != hash) at = (at + 1) & mask;
        return at;
    };
    for (std::size_t i = count; i-- > head;) {
        const std::size_t at = slotOf(before.pieces[i].hash);
        later[i] = slots[at];
        slots[at] = i;
    }
    std::vector<char> isTaken(count, 0);
    std::fill(isTaken.begin(), isTaken.begin() + static_cast<std::ptrdiff_t>(head), 1);
    std::size_t next = head;  // earlier pieces before this one are behind the last taken
    auto add = [&](const PixelBox& b) {
        // Pieces often come and go in the same place (a label's new text): the same box once.
        if (b.IsEmpty()) return;
        if (boxes.size() < 64 && std::find(boxes.begin(), boxes.end(), b) != boxes.end()) return;
        boxes.push_back(b);
    };
    for (std::size_t k = head; k < after.pieces.size(); ++k) {
        const DrawnPiece& piece = after.pieces[k];
        std::size_t match = slots[slotOf(piece.hash)];
        while (match != kNone && match < next) match = later[match];
        if (match != kNone) {
            isTaken[match] = 1;
            next = match + 1;
        } else {
            add(piece.bounds);  // new here, or moved in the order
        }
    }
    for (std::size_t i = head; i < count; ++i) {
        if (!isTaken[i]) add(before.pieces[i].bounds);  // gone, or moved in the order
    }
    if (boxes.empty()) return boxes;
    MergeBoxes(boxes, maxBoxes);
    return boxes;
}

void RenderSceneIn(const Engine& engine, Painter& painter, const FrameRecord& frame,
                   const std::vector<PixelBox>& boxes) {
    if (boxes.empty()) return;
    PainterState outer(painter);
    painter.SetTransform(Affine2{});
    painter.SetGlobalAlpha(1);
    painter.BeginPath();
    for (const PixelBox& b : boxes) {
        painter.Rect(static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.right - b.left),
                     static_cast<float>(b.bottom - b.top));
    }
    painter.Clip(FillRule::NonZero);
    painter.BeginPath();
    BoxPainter boxed(painter, frame, boxes);
    RenderScene(engine, boxed, frame.width, frame.height, frame.items);
}

bool Repainter::Prepare(const Engine& engine, Painter& painter, int widthPx, int heightPx) {
    RecordFrame(engine, painter, widthPx, heightPx, next_, hasPainted_ ? &last_ : nullptr, &drawOrder_);
    boxes_.clear();
    isWhole_ = true;
    if (hasPainted_ && !next_.hasTranslucentClear) {
        boxes_ = ChangedBoxes(last_, next_);
        if (boxes_.empty()) {
            ++skipped_;
            next_.items.clear();
            return false;
        }
        long long area = 0;
        for (const PixelBox& b : boxes_) area += b.Area();
        const double whole = static_cast<double>(widthPx) * static_cast<double>(heightPx);
        isWhole_ = static_cast<double>(area) > wholeShare_ * whole;
    }
    if (isWhole_) boxes_.assign(1, PixelBox{0, 0, widthPx, heightPx});
    return true;
}

void Repainter::Paint(const Engine& engine, Painter& painter) {
    if (isWhole_) {
        RenderScene(engine, painter, next_.width, next_.height, next_.items);
    } else {
        RenderSceneIn(engine, painter, next_, boxes_);
        ++partial_;
    }
    next_.items.clear();
    hasPainted_ = true;
    ++painted_;
    std::swap(last_, next_);
}

bool Repainter::Render(const Engine& engine, Painter& painter, int widthPx, int heightPx) {
    if (!Prepare(engine, painter, widthPx, heightPx)) return false;
    Paint(engine, painter);
    return true;
}

}  // namespace mt
