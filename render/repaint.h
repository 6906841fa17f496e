#pragma once
// Painting only the frames that differ. The game's loop runs every frame; what it shows often
// stays still (a quiet board between hints, a popup waiting for a tap), and repainting a still
// picture is all cost and no change. A frame's fingerprint is a hash of the ordered draw commands
// the scene's walk would send a painter; two frames with the same commands paint the same
// pixels, so a frame whose fingerprint matches the one painted last may be skipped.
#include <cstdint>

#include "render/painter.h"

namespace mt {

class Engine;

// The hash of the commands RenderScene(engine, ..., widthPx, heightPx) sends, without painting.
// Text is measured by `measurer` (the painter the frame would go to: it decides the layout).
std::uint64_t FrameFingerprint(const Engine& engine, Painter& measurer, int widthPx, int heightPx);

// Remembers the frame painted last and says whether the next one needs painting.
class Repainter {
public:
    // True when this frame differs from the one painted last (or the target lost its pixels):
    // the caller paints it now, and it becomes the one painted last. False: leave the target be.
    bool ShouldPaint(const Engine& engine, Painter& painter, int widthPx, int heightPx);
    // ShouldPaint, then RenderScene when it says so; true when the frame was painted.
    bool Render(const Engine& engine, Painter& painter, int widthPx, int heightPx);
    // The target's pixels are gone or unknown (resized, restored, shown again): paint next frame.
    void Invalidate() { hasPainted_ = false; }

    std::uint64_t PaintedFrames() const { return painted_; }
    std::uint64_t SkippedFrames() const { return skipped_; }

private:
    bool hasPainted_ = false;
    std::uint64_t lastFingerprint_ = 0;
    std::uint64_t painted_ = 0;
    std::uint64_t skipped_ = 0;
};

}  // namespace mt
