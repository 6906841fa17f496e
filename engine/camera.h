#pragma once
// The main camera: orthographic, portrait 9:16, letterboxed inside any screen shape.
#include "math.h"

namespace mt {

struct Viewport {
    float x = 0, y = 0, width = 0, height = 0;  // screen pixels, origin top-left
};

class Camera {
public:
    Vec2 position{0, 0};
    float orthographicSize = 5;    // half the visible height in world units
    float aspect = 9.0f / 16.0f;   // width / height of the picture
    Color backgroundColor{0, 0, 0, 1};

    void SetScreenSize(int width, int height) {
        screenWidth_ = width > 0 ? width : 1;
        screenHeight_ = height > 0 ? height : 1;
    }
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }

    // The part of the screen the picture fills: as large as fits, centred, bars elsewhere.
    Viewport GetViewport() const {
        const float sw = static_cast<float>(screenWidth_), sh = static_cast<float>(screenHeight_);
        Viewport v;
        if (sw / sh > aspect) {
            v.height = sh;
            v.width = sh * aspect;
        } else {
            v.width = sw;
            v.height = sw / aspect;
        }
        v.x = (sw - v.width) / 2;
        v.y = (sh - v.height) / 2;
        return v;
    }
    float PixelsPerUnit() const { return GetViewport().height / (2 * orthographicSize); }
    float HalfWidth() const { return orthographicSize * aspect; }

    // Screen pixels (origin top-left, y down) to world units (y up), and back.
    Vec2 ScreenToWorld(Vec2 screen) const {
        const Viewport v = GetViewport();
        const float ppu = PixelsPerUnit();
        return {position.x + (screen.x - (v.x + v.width / 2)) / ppu,
                position.y - (screen.y - (v.y + v.height / 2)) / ppu};
    }
    Vec2 WorldToScreen(Vec2 world) const {
        const Viewport v = GetViewport();
        const float ppu = PixelsPerUnit();
        return {v.x + v.width / 2 + (world.x - position.x) * ppu,
                v.y + v.height / 2 - (world.y - position.y) * ppu};
    }

private:
    int screenWidth_ = 540;
    int screenHeight_ = 960;
};

}  // namespace mt
