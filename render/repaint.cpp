#include "render/repaint.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "render/scene_renderer.h"

namespace mt {

namespace {

// A painter that paints nothing: it folds every command and its arguments into one hash, in
// order. Pictures are hashed by their key (which names what they paint), never drawn.
class FingerprintPainter final : public Painter {
public:
    explicit FingerprintPainter(Painter& measurer) : measurer_(measurer) {}

    std::uint64_t Value() const { return hash_ ^ (hash_ >> 29); }

    void Save() override {
        Op(1);
        stack_.push_back({transform_, alpha_});
    }
    void Restore() override {
        Op(2);
        if (stack_.empty()) return;
        transform_ = stack_.back().transform;
        alpha_ = stack_.back().alpha;
        stack_.pop_back();
    }
    void SetTransform(const Affine2& m) override {
        Op(3);
        Add(m);
        transform_ = m;
    }
    Affine2 GetTransform() const override { return transform_; }
    void SetGlobalAlpha(float alpha) override {
        Op(4);
        Add(alpha);
        alpha_ = alpha;
    }
    float GlobalAlpha() const override { return alpha_; }

    void BeginPath() override { Op(5); }
    void MoveTo(Vec2 p) override {
        Op(6);
        Add(p);
    }
    void LineTo(Vec2 p) override {
        Op(7);
        Add(p);
    }
    void CubicTo(Vec2 c1, Vec2 c2, Vec2 p) override {
        Op(8);
        Add(c1);
        Add(c2);
        Add(p);
    }
    void Arc(Vec2 centre, float radius, float fromAngle, float toAngle, bool isCounterClockwise) override {
        Op(9);
        Add(centre);
        Add(radius);
        Add(fromAngle);
        Add(toAngle);
        Word(isCounterClockwise ? 1 : 0);
    }
    void ClosePath() override { Op(10); }

    void Fill(Color color, FillRule rule) override {
        Op(11);
        Add(color);
        Word(static_cast<std::uint64_t>(rule));
    }
    void FillLinearGradient(Vec2 from, Color a, Vec2 to, Color b) override {
        Op(12);
        Add(from);
        Add(a);
        Add(to);
        Add(b);
    }
    void Stroke(Color color, const StrokeStyle& style) override {
        Op(13);
        Add(color);
        Add(style.width);
        Word(static_cast<std::uint64_t>(style.cap) << 8 | static_cast<std::uint64_t>(style.join));
    }
    void Clip(FillRule rule) override {
        Op(14);
        Word(static_cast<std::uint64_t>(rule));
    }
    void Clear(Color color) override {
        Op(15);
        Add(color);
    }
    void BeginLayer(float alpha) override {
        Op(16);
        Add(alpha);
    }
    void EndLayer() override { Op(17); }
    void DrawPicture(std::uint64_t key, const Box& bounds, float alpha, const PictureSource&) override {
        Op(18);
        Word(key);
        Add(bounds.x);
        Add(bounds.y);
        Add(bounds.width);
        Add(bounds.height);
        Add(alpha);
    }

    TextMetrics MeasureText(std::string_view text, const FontStyle& font) override {
        return measurer_.MeasureText(text, font);
    }
    void FillText(std::string_view text, Vec2 origin, const FontStyle& font, Color color) override {
        Op(19);
        Add(text);
        Add(origin);
        Add(font.size);
        Word((font.isBold ? 1u : 0u) | (font.isItalic ? 2u : 0u));
        Add(color);
    }

private:
    struct State {
        Affine2 transform;
        float alpha;
    };

    void Word(std::uint64_t v) {
        hash_ = (hash_ ^ v) * 0x9E3779B97F4A7C15ULL;
        hash_ ^= hash_ >> 31;
    }
    void Op(std::uint64_t code) { Word(code << 56); }
    static std::uint32_t Bits(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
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

    Painter& measurer_;
    std::uint64_t hash_ = 0x6A09E667F3BCC908ULL;
    Affine2 transform_;
    float alpha_ = 1;
    std::vector<State> stack_;
};

}  // namespace

std::uint64_t FrameFingerprint(const Engine& engine, Painter& measurer, int widthPx, int heightPx) {
    FingerprintPainter fingerprint(measurer);
    RenderScene(engine, fingerprint, widthPx, heightPx);
    return fingerprint.Value();
}

bool Repainter::ShouldPaint(const Engine& engine, Painter& painter, int widthPx, int heightPx) {
    const std::uint64_t fingerprint = FrameFingerprint(engine, painter, widthPx, heightPx);
    if (hasPainted_ && fingerprint == lastFingerprint_) {
        ++skipped_;
        return false;
    }
    hasPainted_ = true;
    lastFingerprint_ = fingerprint;
    ++painted_;
    return true;
}

bool Repainter::Render(const Engine& engine, Painter& painter, int widthPx, int heightPx) {
    if (!ShouldPaint(engine, painter, widthPx, heightPx)) return false;
    RenderScene(engine, painter, widthPx, heightPx);
    return true;
}

}  // namespace mt
