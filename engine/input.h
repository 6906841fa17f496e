#pragma once
// Touches and keys as the game reads them once a frame. Front ends queue raw pointer and key
// events; the engine turns them into one touch phase per frame at the start of the frame.
#include <optional>
#include <vector>

#include "math.h"

namespace mt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // screen pixels, origin top-left
    Vec2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { K, R, G, Escape };

class Input {
public:
    // Front ends (any time between frames).
    void PointerDown(int pointerId, Vec2 screen) { events_.push_back({Event::Down, pointerId, screen}); }
    void PointerMove(int pointerId, Vec2 screen) { events_.push_back({Event::Move, pointerId, screen}); }
    void PointerUp(int pointerId, Vec2 screen) { events_.push_back({Event::Up, pointerId, screen}); }
    void PointerCancel(int pointerId) { events_.push_back({Event::Cancel, pointerId, {}}); }
    void KeyDown(Key key) { keys_.push_back(key); }

    // The engine, once at the start of every frame.
    void Sample();

    // The game.
    int TouchCount() const { return touch_ ? 1 : 0; }
    // Touch `index`, or nothing when there is no such touch.
    std::optional<Touch> GetTouch(int index) const {
        if (index != 0 || !touch_) return std::nullopt;
        return touch_;
    }
    bool GetKeyDown(Key key) const;
    // Only one finger is followed; further fingers are ignored until it lifts.
    bool multiTouchEnabled = false;

private:
    struct Event {
        enum Kind { Down, Move, Up, Cancel } kind;
        int pointerId;
        Vec2 position;
    };
    std::vector<Event> events_;  // in arrival order; Sample takes them from the front
    std::vector<Key> keys_;
    std::vector<Key> keysThisFrame_;
    std::optional<Touch> touch_;
    int pointerId_ = -1;
    Vec2 lastPosition_;
};

}  // namespace mt
