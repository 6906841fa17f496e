#pragma once
// Painting only what changed. The game's loop runs every frame; what it shows often stays still
// (a quiet board between hints, a popup waiting for a tap), or changes in a corner (one tile
// sliding, a score ticking). Each frame the scene's walk is first recorded, painting nothing: the
// ordered list of what it would draw, each piece as a hash of everything that decides its pixels
// (the path, the transform, the colour, the alpha, the clip around it) and its bounds in pixels,
// drawn wide enough for antialiasing, stroke widths, miters, text overhangs and picture rounding.
// Pieces found in both frames in the same order paint the same pixels; the rest (gone, new or
// moved) mark where the picture may differ, and only those boxes are painted again, under a clip
// of whole pixels, the rest of the target left as it is. A shape cut by a box's edge may come out
// a shade apart along that edge from the same shape painted whole (a rasterizer antialiases under
// a clip its own way: Cairo by up to 2 levels in a channel, Chrome 4); no eye sees it, and the
// boxes stay as small as what changed (a box grown over every shape its edge cut would spread
// from cell to cell across a whole board).
#include <cstdint>
#include <vector>

#include "engine/draw_order.h"
#include "render/painter.h"

namespace mt {

class Engine;

// A box of whole pixels, [left, right) × [top, bottom).
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    long long Area() const { return IsEmpty() ? 0 : static_cast<long long>(right - left) * (bottom - top); }
    bool Overlaps(const PixelBox& o) const {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool operator==(const PixelBox&) const = default;
};
PixelBox Union(const PixelBox& a, const PixelBox& b);

// One piece of a frame: a fill, stroke, text run, picture or clear, or a whole layer.
struct DrawnPiece {
    std::uint64_t hash = 0;
    PixelBox bounds;  // inside the target; empty when it paints nothing
};

// What a frame draws, in order.
struct FrameRecord {
    int width = 0, height = 0;
    std::vector<DrawnPiece> pieces;
    bool hasTranslucentClear = false;  // a clear that is not opaque: only a whole repaint redoes it
    // The scene's draw list the frame was recorded from, for painting it right after (the
    // Repainter lets it go once painted: it points into the scene as it was).
    std::vector<DrawItem> items;
};

// Records RenderScene(engine, ..., widthPx, heightPx) without painting. Text is measured by
// `measurer` (the painter the frame would go to: it decides the layout).
FrameRecord RecordFrame(const Engine& engine, Painter& measurer, int widthPx, int heightPx);
// The same into `into`, whose storage is reused; pieces found as they were in `before` (the frame
// before, or null) at the same place keep their boxes without measuring them again.
// `memo`, when given, is the draw list's memo kept from frame to frame.
void RecordFrame(const Engine& engine, Painter& measurer, int widthPx, int heightPx, FrameRecord& into,
                 const FrameRecord* before = nullptr, DrawOrderMemo* memo = nullptr);

// A hash of the whole frame: equal for frames that paint the same.
std::uint64_t FrameFingerprint(const Engine& engine, Painter& measurer, int widthPx, int heightPx);
std::uint64_t Fingerprint(const FrameRecord& frame);

// The boxes where `after` may paint differently from `before` (none: the same picture), at most
// `maxBoxes` of them, overlapping ones merged.
std::vector<PixelBox> ChangedBoxes(const FrameRecord& before, const FrameRecord& after, int maxBoxes = 8);

// Paints `frame` (recorded just now from the same scene) on `painter` inside `boxes` only: the
// pixels there come out as a whole repaint would give them, the rest of the target is untouched.
// Pieces wholly outside the boxes are not sent to the painter.
void RenderSceneIn(const Engine& engine, Painter& painter, const FrameRecord& frame,
                   const std::vector<PixelBox>& boxes);

// Remembers the frame painted last and paints the next one as little as it must.
class Repainter {
public:
    // Records this frame and decides what to paint of it. Returns false when nothing (the picture
    // is the one painted last); then the target is left be. The frame becomes the one painted
    // last when it is painted.
    bool Prepare(const Engine& engine, Painter& painter, int widthPx, int heightPx);
    // After Prepare said true: true when the whole target is to be painted, else the boxes.
    bool IsWhole() const { return isWhole_; }
    const std::vector<PixelBox>& Boxes() const { return boxes_; }
    // Paints what Prepare decided (on the painter it measured with).
    void Paint(const Engine& engine, Painter& painter);
    // Prepare, then Paint when it says so; true when anything was painted.
    bool Render(const Engine& engine, Painter& painter, int widthPx, int heightPx);
    // The target's pixels are gone or unknown (resized, restored, shown again): paint it whole.
    void Invalidate() { hasPainted_ = false; }
    // Boxes covering more than this share of the target are painted as one whole frame.
    void SetWholeShare(double share) { wholeShare_ = share; }

    std::uint64_t PaintedFrames() const { return painted_; }
    std::uint64_t PartialFrames() const { return partial_; }
    std::uint64_t SkippedFrames() const { return skipped_; }

private:
    bool hasPainted_ = false;
    FrameRecord last_;
    FrameRecord next_;
    DrawOrderMemo drawOrder_;
    bool isWhole_ = true;
    std::vector<PixelBox> boxes_;
    double wholeShare_ = 0.6;
    std::uint64_t painted_ = 0;
    std::uint64_t partial_ = 0;
    std::uint64_t skipped_ = 0;
};

}  // namespace mt
