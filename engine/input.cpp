/*
 * Turns the queued pointer and key events into a snapshot that stays fixed until the next Sample.
 * The touch carries over between calls, and events are consumed from the front of the queue until
 * one begins or finishes it; the rest wait for a later frame.
 */
#include "input.h"

#include <algorithm>
#include <cstddef>

namespace mt {

void Input::Sample() {
    keysThisFrame_.swap(keys_);
    keys_.clear();

    // A finished touch stays readable for one frame. Clearing it before the loop lets a queued
    // Down start a new touch in this same call.
    if (touch_ && (touch_->phase == TouchPhase::Ended || touch_->phase == TouchPhase::Canceled)) {
        touch_.reset();
        pointerId_ = -1;
    }
    const Vec2 before = touch_ ? touch_->position : Vec2{};
    bool changedPhase = false;
    // At most one phase change a frame, so a quick tap still shows as began, then ended.
    std::size_t next = 0;  // the first event not yet taken
    while (next < events_.size() && !changedPhase) {
        const Event e = events_[next++];
        if (!touch_) {
            if (e.kind != Event::Down) continue;  // moves and lifts of an ignored finger
            touch_ = Touch{0, e.position, {0, 0}, TouchPhase::Began};
            pointerId_ = e.pointerId;
            changedPhase = true;
            continue;
        }
        if (e.pointerId != pointerId_) continue;  // a second finger: ignored
        switch (e.kind) {
            case Event::Down:
                break;  // already down
            case Event::Move:
                touch_->position = e.position;
                break;
            case Event::Up:
                touch_->position = e.position;
                touch_->phase = TouchPhase::Ended;
                changedPhase = true;
                break;
            case Event::Cancel:
                touch_->phase = TouchPhase::Canceled;
                changedPhase = true;
                break;
        }
    }
    // With Down and Up queued together, this drops only the Down; the Up yields Ended next frame.
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(next));
    if (!touch_) return;
    if (touch_->phase == TouchPhase::Began && !changedPhase) {
        touch_->phase = TouchPhase::Stationary;
    }
    if (!changedPhase) {
        // Only the net movement counts: x going 10, 14, 10 within one frame is Stationary.
        touch_->phase = touch_->position == before ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    // A new touch has no earlier position, so subtracting `before` would give its distance from
    // the origin.
    touch_->deltaPosition =
        touch_->phase == TouchPhase::Began ? Vec2{0, 0} : touch_->position - before;
    lastPosition_ = touch_->position;
}

bool Input::GetKeyDown(Key key) const {
    return std::find(keysThisFrame_.begin(), keysThisFrame_.end(), key) != keysThisFrame_.end();
}

}  // namespace mt
