/*
 * Runs tweens, which change values over time through getter and setter closures, and sequences
 * that play other tweens in steps. The engine owns the top-level tweens; Update calls Step on
 * each, which waits out the delay, calls Begin to read the start value, and lets Advance turn
 * elapsed time into loops, Apply calls and callbacks. A sequence takes its tweens over from the
 * engine and steps them itself, passing unused time from one step to the next. Killing or
 * completing only sets flags, and Sweep destroys the tweens after the update loop, so callbacks
 * can kill tweens, even their own.
 */
#include "tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace mt {

namespace {

// Time comparisons allow this much slack, so 30 frames of 1/60 s make half a second.
constexpr double kEpsilon = 1e-6;
// Longest duration or delay we take; keeps the time arithmetic finite.
constexpr double kMaxSeconds = 1e9;
// Most swings a punch or shake is cut into.
constexpr double kMaxSegments = 10000;
constexpr double kPi = 3.14159265358979323846;

// Puts any input into the range 0 to kMaxSeconds; infinity becomes kMaxSeconds.
double CleanSeconds(double seconds) {
    // Written as a negated test because comparisons with NaN are false, so a plain seconds < 0
    // would let NaN through.
    if (!(seconds >= 0)) return 0;  // negative or NaN
    return std::min(seconds, kMaxSeconds);
}

// These overloads give ValueTween one name for adding a relative end to the start value, whatever
// its type.
float Plus(float a, float b) {
    return a + b;
}
Vec3 Plus(Vec3 a, Vec3 b) {
    return a + b;
}
// Alpha is added too, and nothing is clamped: 0.8 plus 0.5 gives 1.3.
Color Plus(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// Lerp that lands exactly on its ends.
template <class T>
T Mix(const T& a, const T& b, double t) {
    // Returning the end itself avoids the rounding of a float blend, and t outside 0 to 1 does not
    // overshoot.
    if (t >= 1) return b;
    if (t <= 0) return a;
    return Lerp(a, b, static_cast<float>(t));
}

// Vibrato counts swings per second: 10 over 0.5 s gives 5 slices.
std::size_t SegmentCount(int vibrato, double duration) {
    double n = std::round(static_cast<double>(vibrato) * duration);
    // Two is the least that works: one slice out and one back. It also keeps the n - 1 that
    // callers divide by above zero.
    if (!(n >= 2)) n = 2;
    n = std::min(n, kMaxSegments);
    return static_cast<std::size_t>(n);
}

// From the value read at the start to `end` (or start + end when relative).
template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(TweenEngine& engine, TweenEngine::Getter<T> get, TweenEngine::Setter<T> set, T end,
               double duration)
        : Tween(engine, duration), get_(std::move(get)), set_(std::move(set)), given_(end) {}

private:
    // The start is read when the tween starts, not when it is made, so a tween later in a sequence
    // sets out from where the earlier ones left the value. With a start of 3 and a given 2, the
    // end is 5 if relative and 2 if not. SetRelative therefore has to come before the start.
    void Begin() override {
        start_ = get_();
        end_ = isRelative_ ? Plus(start_, given_) : given_;
    }
    // Going backward swaps the ends but eases from the beginning of the way back. Between 0 and 10
    // with OutQuad, u = 0.5 gives e = 0.75, so 7.5 forward and 2.5 backward.
    void Apply(double u, bool isBackward) override {
        const double e = Eased(u);
        set_(isBackward ? Mix(end_, start_, e) : Mix(start_, end_, e));
    }

    TweenEngine::Getter<T> get_;
    TweenEngine::Setter<T> set_;
    T given_;
    T start_{};
    T end_{};
};

// Moves through offsets from the start value in equal time slices, each slice eased on its
// own; the last offset is zero, so it ends on the start value.
class WaypointTween : public Tween {
public:
    WaypointTween(TweenEngine& engine, TweenEngine::Getter<Vec3> get, TweenEngine::Setter<Vec3> set,
                  double duration)
        : Tween(engine, duration), get_(std::move(get)), set_(std::move(set)) {}

protected:
    // Called from Begin with an empty list. The offsets then stay fixed across loops and rewinds,
    // so a looping shake repeats the same swings. An empty result holds the start value.
    virtual void MakeOffsets(std::vector<Vec3>& offsets) = 0;

private:
    void Begin() override {
        start_ = get_();
        // Begin can run again when a tween that had already started is moved into a sequence, so
        // old offsets have to go.
        offsets_.clear();
        MakeOffsets(offsets_);
    }
    void Apply(double u, bool isBackward) override {
        // The offsets are not symmetric in time, so going backward runs the clock in reverse
        // instead of swapping ends.
        if (isBackward) u = 1 - u;
        const std::size_t n = offsets_.size();
        // Both ends write the start value itself, so no rounding error stays behind in the target.
        if (n == 0 || u >= 1 || u <= 0) {
            set_(start_);
            return;
        }
        // The whole part picks the slice and the fraction is the progress within it. With 5
        // offsets and u = 0.5, scaled is 2.5: halfway from offset 1 to offset 2.
        const double scaled = u * static_cast<double>(n);
        // Rounding in the product could reach n, so the index is held at the last slice.
        const std::size_t k = std::min(n - 1, static_cast<std::size_t>(scaled));
        // The first slice sets out from the start value, which is offset zero.
        const Vec3 from = k == 0 ? Vec3{} : offsets_[k - 1];
        const Vec3 to = offsets_[k];
        set_(start_ + Mix(from, to, Eased(scaled - static_cast<double>(k))));
    }

    TweenEngine::Getter<Vec3> get_;
    TweenEngine::Setter<Vec3> set_;
    Vec3 start_;
    std::vector<Vec3> offsets_;
};

class PunchTween final : public WaypointTween {
public:
    PunchTween(TweenEngine& engine, TweenEngine::Getter<Vec3> get, TweenEngine::Setter<Vec3> set,
               Vec3 punch, double duration, int vibrato, float elasticity)
        : WaypointTween(engine, std::move(get), std::move(set), duration),
          punch_(punch),
          vibrato_(vibrato),
          elasticity_(std::clamp(std::isnan(elasticity) ? 0.0f : elasticity, 0.0f, 1.0f)) {}

private:
    // With 5 slices and an elasticity of 0.5, the offsets are the punch times 1, -0.375, 0.5,
    // -0.125 and 0. A vibrato of zero or less still gives one swing out and back, since
    // SegmentCount never returns less than 2.
    void MakeOffsets(std::vector<Vec3>& offsets) override {
        const std::size_t n = SegmentCount(vibrato_, duration_);
        offsets.assign(n, Vec3{});
        // Swing k reaches punch × (1 - k / (n - 1)), every other one to the far side scaled
        // by the elasticity; the last one (k = n - 1) is the start value itself.
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const float amplitude = static_cast<float>(n - 1 - k) / static_cast<float>(n - 1);
            const float side = k % 2 == 0 ? 1.0f : -elasticity_;
            offsets[k] = punch_ * (side * amplitude);
        }
    }

    Vec3 punch_;
    int vibrato_;
    // Held in 0 to 1, with NaN taken as 0. At 0 the odd swings only return to the start value
    // instead of crossing it.
    float elasticity_;
};

class ShakeTween final : public WaypointTween {
public:
    ShakeTween(TweenEngine& engine, TweenEngine::Getter<Vec3> get, TweenEngine::Setter<Vec3> set,
               double duration, Vec3 strength, int vibrato, float randomness, bool isFadeOut)
        : WaypointTween(engine, std::move(get), std::move(set), duration),
          strength_(strength),
          vibrato_(vibrato),
          randomness_(std::clamp(std::isnan(randomness) ? 0.0f : randomness, 0.0f, 180.0f)),
          isFadeOut_(isFadeOut) {}

private:
    void MakeOffsets(std::vector<Vec3>& offsets) override {
        // Needs its own case, because SegmentCount would raise the count to 2 and the target would
        // still swing once.
        if (vibrato_ <= 0) {
            offsets.assign(1, Vec3{});  // stays put for its whole time
            return;
        }
        const std::size_t n = SegmentCount(vibrato_, duration_);
        offsets.assign(n, Vec3{});
        // The first swing may point in any direction.
        double angle = static_cast<double>(engine_->RandomFloat()) * 360.0;
        // Stops one short of the end, so the last offset keeps the zero that assign gave it.
        for (std::size_t k = 0; k + 1 < n; ++k) {
            if (k > 0) {
                // Each swing heads to the opposite side, turned by up to randomness_ degrees
                // either way. After an angle of 30 with a randomness of 90, the next lies between
                // 120 and 300.
                const double turn = (engine_->RandomFloat() * 2.0 - 1.0) * randomness_;
                angle = std::fmod(angle + 180.0 + turn, 360.0);
            }
            // Drawn after the turn for the same swing; changing the order of the draws changes the
            // shake a given random state produces.
            const double depth = engine_->RandomFloat() * 2.0 - 1.0;
            // Shrinks in equal parts to the end: with 5 slices the swings have 1, 0.75, 0.5 and
            // 0.25 of the strength.
            const double decay =
                isFadeOut_ ? static_cast<double>(n - 1 - k) / static_cast<double>(n - 1) : 1.0;
            // The direction in float: a shake's offsets end up as floats anyway, and the web
            // build then carries no double sine and cosine.
            const auto radians = static_cast<float>(angle * kPi / 180.0);
            // X and y follow the angle, so they trace an ellipse sized by the strength, while z
            // gets an independent depth between -1 and 1 times its strength.
            offsets[k] = Vec3{static_cast<float>(std::cos(radians) * strength_.x * decay),
                              static_cast<float>(std::sin(radians) * strength_.y * decay),
                              static_cast<float>(depth * strength_.z * decay)};
        }
    }

    Vec3 strength_;
    int vibrato_;
    // Held in 0 to 180, with NaN taken as 0. At 0 the swings go back and forth along one line in
    // the x-y plane.
    float randomness_;
    bool isFadeOut_;
};

// Moves along straight segments by distance instead of by point, so with the linear ease it was
// given here the speed stays the same however unevenly the points are spaced.
class PathTween final : public Tween {
public:
    PathTween(TweenEngine& engine, TweenEngine::Getter<Vec3> get, TweenEngine::Setter<Vec3> set,
              std::vector<Vec3> points, double duration)
        : Tween(engine, duration, Ease::Linear),
          get_(std::move(get)),
          set_(std::move(set)),
          points_(std::move(points)) {}

private:
    void Begin() override {
        const Vec3 start = get_();
        if (isRelative_) {
            for (Vec3& p : points_) p = start + p;
        }
        // Puts the current value in front unless the path already begins there, so the target does
        // not jump to the first point. It also means the list is not empty after Begin.
        if (points_.empty() || !(points_.front() == start)) points_.insert(points_.begin(), start);
        // Running totals: for points (0,0,0), (3,0,0) and (3,4,0) the lengths are 0, 3 and 7.
        lengths_.assign(points_.size(), 0.0);
        for (std::size_t i = 1; i < points_.size(); ++i) {
            lengths_[i] =
                lengths_[i - 1] + static_cast<double>((points_[i] - points_[i - 1]).Length());
        }
    }
    void Apply(double u, bool isBackward) override {
        if (points_.empty()) return;
        double t = Eased(u);
        // Flipped after easing, so the way back is eased from its own beginning.
        if (isBackward) t = 1 - t;
        const double total = lengths_.back();
        // A single point, or points that all coincide, leave no length to divide by, so the value
        // goes straight to an end point. The negated test catches a NaN length too.
        if (t >= 1 || points_.size() < 2 || !(total > 0)) {
            set_(t <= 0 ? points_.front() : points_.back());
            return;
        }
        if (t <= 0) {
            set_(points_.front());
            return;
        }
        // With lengths 0, 3 and 7 and t = 0.5, the distance is 3.5. The search finds index 2, and
        // local is 0.5 / 4 = 0.125, which gives (3, 0.5, 0).
        const double distance = t * total;
        // The first point whose distance along the path lies beyond `distance`.
        auto it = std::upper_bound(lengths_.begin() + 1, lengths_.end(), distance);
        std::size_t k = static_cast<std::size_t>(it - lengths_.begin());
        // Rounding can bring the distance up to the full length, where the search returns the end
        // of the list; the last segment is used then.
        k = std::clamp<std::size_t>(k, 1, points_.size() - 1);
        const double segment = lengths_[k] - lengths_[k - 1];
        // A segment without length would divide by zero, so its end point is taken.
        const double local = segment > 0 ? (distance - lengths_[k - 1]) / segment : 1.0;
        set_(Mix(points_[k - 1], points_[k], local));
    }

    TweenEngine::Getter<Vec3> get_;
    TweenEngine::Setter<Vec3> set_;
    std::vector<Vec3> points_;
    std::vector<double> lengths_;  // distance along the path at each point
};

// Reveals the text character by character from its beginning. It has no Begin step, because it
// does not depend on what the target showed before.
class TextTween final : public Tween {
public:
    TextTween(TweenEngine& engine, TweenEngine::Setter<const std::string&> set, std::string end,
              double duration)
        : Tween(engine, duration), set_(std::move(set)), end_(std::move(end)) {
        // Byte offsets where each character begins (UTF-8 continuation bytes are 10xxxxxx).
        for (std::size_t i = 0; i < end_.size(); ++i) {
            // For the bytes 6E C3 A9 the starts are 0 and 1, because A9 continues the character
            // begun at C3.
            if ((static_cast<unsigned char>(end_[i]) & 0xC0) != 0x80) starts_.push_back(i);
        }
        // The closing entry makes the character count starts_.size() - 1, which also holds for an
        // empty text.
        starts_.push_back(end_.size());
    }

private:
    void Apply(double u, bool isBackward) override {
        const std::size_t count = starts_.size() - 1;
        const double e = Eased(u);
        const double shownPart = isBackward ? 1 - e : e;
        std::size_t shown = count;
        // Rounds down, so a character appears only once its full share of time has passed: 0.37 of
        // 10 characters shows 3.
        if (shownPart < 1) {
            shown = shownPart <= 0 ? 0
                                   : std::min(count, static_cast<std::size_t>(std::floor(
                                                         shownPart * static_cast<double>(count))));
        }
        // Many frames show no new character, and this spares the target a needless text change.
        if (shown == lastShown_) return;
        lastShown_ = shown;
        if (shown >= count) {
            set_(end_);
        } else {
            // The cut falls where a character begins, so a multi-byte character is not split.
            set_(end_.substr(0, starts_[shown]));
        }
    }

    TweenEngine::Setter<const std::string&> set_;
    std::string end_;
    std::vector<std::size_t> starts_;
    // The largest size_t matches no real count, so the first Apply reaches the setter even when it
    // shows nothing.
    std::size_t lastShown_ = static_cast<std::size_t>(-1);
};

// Hands out changes instead of absolute values, so it can share a property with others that also
// add to it.
class BlendTween final : public Tween {
public:
    BlendTween(TweenEngine& engine, TweenEngine::Setter<Vec3> addDelta, Vec3 by, double duration)
        : Tween(engine, duration), addDelta_(std::move(addDelta)), by_(by) {}

private:
    void Begin() override { applied_ = Vec3{}; }
    void Apply(double u, bool isBackward) override {
        const double e = Eased(u);
        const Vec3 offset = isBackward ? Mix(by_, Vec3{}, e) : Mix(Vec3{}, by_, e);
        // Only the part not yet handed out is passed on. For a total of 10, reaching 0.3 and then
        // 0.5 of the way adds 3 and then 2. Rewind applies offset zero, which takes back exactly
        // what applied_ holds.
        const Vec3 delta = offset - applied_;
        applied_ = offset;
        addDelta_(delta);
    }

    TweenEngine::Setter<Vec3> addDelta_;
    Vec3 by_;
    Vec3 applied_;  // how much of `by_` was handed out so far
};

// Only takes time.
class WaitTween final : public Tween {
public:
    WaitTween(TweenEngine& engine, double duration) : Tween(engine, duration) {}
};

}  // namespace

// ---------------------------------------------------------------------------------------------

double EaseValue(Ease ease, double t) {
    // NaN fails this test as well and counts as 0.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            // Fast at first, then slowing: t = 0.5 already gives 0.75.
            return t * (2 - t);  // 1 - (1 - t)²
    }
    // An ease without a case above runs linearly.
    return t;
}

// A std::string must not be built from a null pointer, so null is taken as empty text.
TweenId::TweenId(const char* value) : value_(std::string(value ? value : "")) {}
TweenId::TweenId(std::string value) : value_(std::move(value)) {}
TweenId::TweenId(const TweenId& other) = default;
TweenId::TweenId(TweenId&& other) noexcept = default;
TweenId& TweenId::operator=(const TweenId& other) = default;
TweenId& TweenId::operator=(TweenId&& other) noexcept = default;
TweenId::~TweenId() = default;

// The quotes tell a text id "7" from the number 7 in a log line.
std::string TweenId::ToString() const {
    if (const int* number = std::get_if<int>(&value_)) return std::to_string(*number);
    if (const std::string* text = std::get_if<std::string>(&value_)) return "\"" + *text + "\"";
    return "(none)";
}

// --- TweenEngine helpers used throughout -----------------------------------------------------

template <class T>
T& TweenEngine::Add(std::unique_ptr<T> tween) {
    // Refers to the tween itself, not to its list entry, so it stays valid when tweens_ grows or
    // is compacted.
    T& result = *tween;
    // Remembered so that Release can find the tween without a search.
    tween->slot_ = tweens_.size();
    tweens_.push_back(std::move(tween));
    return result;
}

// Keeps an exception from a getter or setter inside the failing tween: it is logged and the tween
// killed while the others go on. A failure in a sequence's child reaches the guard around the
// top-level sequence, so the whole sequence is killed.
template <class F>
void TweenEngine::Guarded(Tween& tween, F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        Log(std::string("Tween failed: ") + e.what());
        tween.Kill();
    } catch (...) {
        Log("Tween failed: unknown exception");
        tween.Kill();
    }
}

// --- Tween -----------------------------------------------------------------------------------

Tween::Tween(TweenEngine& engine, double duration, Ease ease)
    : engine_(&engine), duration_(CleanSeconds(duration)), ease_(ease) {}

Tween::~Tween() = default;

// Matters only until the tween starts, because Step checks the delay just while isStarted_ is
// false.
Tween& Tween::SetDelay(double seconds) {
    delay_ = CleanSeconds(seconds);
    return *this;
}
Tween& Tween::SetId(TweenId id) {
    id_ = std::move(id);
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    // A negative count means endless and is stored as -1; zero is raised to one loop.
    loops_ = count < 0 ? -1 : std::max(1, count);
    loopType_ = type;
    return *this;
}
// Read in Begin by the value and path tweens, so it has to be set before the tween starts.
Tween& Tween::SetRelative(bool isRelative) {
    isRelative_ = isRelative;
    return *this;
}
// When off, a completed tween stays in the engine's list, so Restart or Goto can use it again
// until it is killed.
Tween& Tween::SetAutoKill(bool isAutoKill) {
    isAutoKill_ = isAutoKill;
    return *this;
}
// The address is only compared, never read through, so it may belong to any kind of object.
Tween& Tween::SetTarget(const void* target) {
    target_ = target;
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}
Tween& Tween::OnStart(Callback callback) {
    onStart_ = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(Callback callback) {
    onUpdate_ = std::move(callback);
    return *this;
}
Tween& Tween::OnStepComplete(Callback callback) {
    onStepComplete_ = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(Callback callback) {
    onComplete_ = std::move(callback);
    return *this;
}

// Fires no callback and destroys nothing. The object stays valid for the code running inside it
// until the engine's next Sweep.
void Tween::Kill() {
    if (isKilled_) return;
    MarkKilled();
    engine_->needsSweep_ = true;
}

bool Tween::IsActive() const {
    if (isKilled_) return false;
    // A child that has finished still counts as active while its sequence does, because another
    // loop may play it again.
    if (owner_ != nullptr) return owner_->IsActive();
    return !(isComplete_ && isAutoKill_);
}

// Leaves out the tween's own delay. Endless loops give infinity even for a zero duration.
double Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return duration_;
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return duration_ * loops_;
}

void Tween::Fire(Callback& callback) {
    if (!callback || isKilled_) return;
    // Run it from a local, so a callback that replaces itself does not destroy what runs.
    Callback running = std::move(callback);
    // A moved-from callback may be in any state, so it is emptied explicitly. While it runs, a
    // nested Fire of the same callback does nothing, which stops an update callback that calls
    // Goto from recursing.
    callback = nullptr;
    // A failing callback is only logged and the tween carries on, unlike a failing getter or
    // setter, which reaches Guarded and kills it.
    try {
        running();
    } catch (const std::exception& e) {
        engine_->Log(std::string("Tween callback failed: ") + e.what());
    } catch (...) {
        engine_->Log("Tween callback failed: unknown exception");
    }
    // Put back for the next loop, unless the callback installed a successor while running.
    if (!callback) callback = std::move(running);
}

// Leaves hasBegun_ alone, so a replay keeps the start value read the first time. AddOwned clears
// that flag separately.
void Tween::ResetProgress() {
    isStarted_ = false;
    isComplete_ = false;
    delayElapsed_ = 0;
    position_ = 0;
    completedLoops_ = 0;
}

void Tween::MarkComplete() {
    isComplete_ = true;
    engine_->needsSweep_ = true;
}

// A negative result means the tween is still running or was killed. Zero or more means it is
// finished, and the number is the part of delta it did not use.
double Tween::Step(double delta) {
    if (isKilled_ || isComplete_) return delta;
    if (!isStarted_) {
        delayElapsed_ += delta;
        if (delayElapsed_ + kEpsilon < delay_) return -1;
        // Time beyond the delay already counts: with a delay of 0.5 and two frames of 0.3, the
        // tween starts with 0.1.
        delta = std::max(0.0, delayElapsed_ - delay_);
        isStarted_ = true;
        // Begin is skipped on a replay, so the value returns to its first start instead of to
        // wherever it is now.
        if (!hasBegun_) {
            hasBegun_ = true;
            Begin();
        }
        Fire(onStart_);
        if (isKilled_) return -1;
    }
    return Advance(delta);
}

// position_ counts time over all loops, and one call may finish several. With a duration of 0.5,
// going from 0.4 to 1.2 completes two loops and applies 0.4 of the third.
double Tween::Advance(double delta) {
    position_ += delta;
    const double d = duration_;
    for (;;) {
        const double loopStart = static_cast<double>(completedLoops_) * d;
        const double loopEnd = loopStart + d;
        const bool isBackward = IsLoopBackward(completedLoops_);
        if (position_ + kEpsilon < loopEnd) {
            Apply(d > 0 ? std::clamp((position_ - loopStart) / d, 0.0, 1.0) : 1.0, isBackward);
            Fire(onUpdate_);
            return -1;
        }
        // The end of each loop is applied even when a long frame passes over it, so the value
        // lands there and the step callbacks see it.
        Apply(1.0, isBackward);
        Fire(onUpdate_);
        // Each callback may kill the tween, and nothing more may be applied or fired after that.
        if (isKilled_) return -1;
        ++completedLoops_;
        Fire(onStepComplete_);
        if (isKilled_) return -1;
        if (loops_ >= 0 && completedLoops_ >= loops_) {
            const double leftover = std::max(0.0, position_ - loopEnd);
            position_ = loopEnd;
            // Marked before the callback fires, so a Restart from onComplete_ can clear the flag;
            // marking afterwards would undo it.
            MarkComplete();
            Fire(onComplete_);
            return leftover;
        }
        // Without this exit an endless tween of no duration would never leave the loop. A finite
        // count also plays one such loop per frame.
        if (d <= kEpsilon) {
            // Endless loops that take no time: one per frame.
            position_ = loopEnd;
            return -1;
        }
    }
}

void Tween::Rewind() {
    if (isKilled_) return;
    // Has to come before ResetProgress, which clears isStarted_. A tween that has not started has
    // changed nothing and has no start value to write back.
    if (isStarted_ && hasBegun_) Apply(0.0, false);
    ResetProgress();
}

// Jumps straight to a time measured after the delay. Loops passed over fire no step callback. With
// a duration of 2 and 3 loops, 5 seconds lands in loop 2 at u = 0.5.
void Tween::GotoPosition(double seconds) {
    seconds = CleanSeconds(seconds);
    isComplete_ = false;
    const double d = duration_;
    // At or past the end, the tween completes with its last loop's final value, whichever
    // direction that loop runs.
    if (loops_ >= 0 && seconds + kEpsilon >= d * loops_) {
        position_ = d * loops_;
        completedLoops_ = loops_;
        Apply(1.0, IsLoopBackward(loops_ - 1));
        Fire(onUpdate_);
        if (isKilled_) return;
        MarkComplete();
        Fire(onComplete_);
        return;
    }
    std::int64_t loop = 0;
    double u = 1.0;
    if (d > kEpsilon) {
        // Below kMaxSeconds / kEpsilon, so it fits.
        loop = static_cast<std::int64_t>(std::floor((seconds + kEpsilon) / d));
        // Rounding in the division could name a loop past the last one.
        if (loops_ >= 0) loop = std::min<std::int64_t>(loop, loops_ - 1);
        u = std::clamp((seconds - static_cast<double>(loop) * d) / d, 0.0, 1.0);
    }
    position_ = seconds;
    completedLoops_ = loop;
    Apply(u, IsLoopBackward(loop));
    Fire(onUpdate_);
}

void Tween::Goto(double seconds, bool andPlay) {
    if (isKilled_) return;
    // The sequence decides when its children play, and a jump here would put the child out of step
    // with it.
    if (owner_ != nullptr) {
        engine_->Log("Tween Goto ignored: the tween plays inside a sequence");
        return;
    }
    engine_->Guarded(*this, [this, seconds] {
        // A jump skips the delay but still reads the start value and fires onStart_, as a normal
        // start would.
        if (!isStarted_) {
            isStarted_ = true;
            delayElapsed_ = delay_;
            if (!hasBegun_) {
                hasBegun_ = true;
                Begin();
            }
            Fire(onStart_);
            if (isKilled_) return;
        }
        GotoPosition(seconds);
    });
    // Otherwise the next Update would treat the tween as new and give it no time.
    isFresh_ = false;
    isPaused_ = !andPlay;
}

// Plays again from the beginning, delay included, from the start value read the first time.
// Children of a sequence are left alone.
void Tween::Restart() {
    if (isKilled_ || owner_ != nullptr) return;
    engine_->Guarded(*this, [this] { Rewind(); });
    isFresh_ = true;
    isPaused_ = false;
}

// --- Sequence --------------------------------------------------------------------------------

Sequence& Sequence::Append(Tween& tween) {
    // Opens a new step, which begins once every tween of the step before it has finished.
    Add(tween, false);
    return *this;
}

// Plays alongside the most recently added step.
Sequence& Sequence::Join(Tween& tween) {
    Add(tween, true);
    return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
    AddOwned(std::make_unique<WaitTween>(*engine_, seconds), false);
    return *this;
}

Sequence& Sequence::AppendCallback(Callback callback) {
    // A wait of no length whose completion is the callback. Rewinding resets it like other
    // children, so the callback fires again in each loop of the sequence.
    auto wait = std::make_unique<WaitTween>(*engine_, 0);
    wait->OnComplete(std::move(callback));
    AddOwned(std::move(wait), false);
    return *this;
}

void Sequence::Add(Tween& tween, bool isJoin) {
    const char* problem = nullptr;
    if (isKilled_) {
        problem = "the sequence was killed";
    } else if (isComplete_) {
        problem = "the sequence has completed";
    } else if (tween.engine_ != engine_) {
        problem = "it belongs to another tween engine";
    } else if (tween.isKilled_) {
        problem = "it was killed";
    } else if (tween.owner_ != nullptr) {
        problem = "it is already in a sequence";
    } else {
        // Walks up through the enclosing sequences, because adding one of them here would close a
        // ring of ownership.
        for (const Tween* s = this; s != nullptr; s = s->owner_) {
            if (s == &tween) problem = "the sequence would contain itself";
        }
    }
    std::unique_ptr<Tween> owned;
    if (problem == nullptr) {
        // Takes the tween out of the engine's list, so Update no longer steps it on its own.
        owned = engine_->Release(tween);
        if (!owned) problem = "it is not a live top-level tween";
    }
    if (problem != nullptr) {
        // A refused tween stays where it was and keeps its own state.
        engine_->Log(std::string("Sequence: cannot add a tween: ") + problem);
        return;
    }
    AddOwned(std::move(owned), isJoin);
}

void Sequence::AddOwned(std::unique_ptr<Tween> tween, bool isJoin) {
    // Whatever it did at the top level is forgotten: it starts when the sequence gets to it.
    tween->ResetProgress();
    // Makes the tween read its start value afresh when its turn comes, since earlier steps may
    // have moved it.
    tween->hasBegun_ = false;
    tween->isFresh_ = false;
    tween->isPaused_ = false;
    tween->owner_ = this;
    if (children_.empty()) {
        // Sequences hold a handful of tweens: room for several from the start instead of
        // growing the lists one tween at a time.
        constexpr std::size_t kTypicalTweens = 8;
        children_.reserve(kTypicalTweens);
        stepStarts_.reserve(kTypicalTweens);
    }
    // Joining needs a step that is still to be finished. If there is none, or all have played, a
    // new step is opened, because Advance does not go back to earlier ones.
    const bool isNewStep = !isJoin || stepStarts_.empty() || current_ >= stepStarts_.size();
    // A step is a range of children_, stored by its first index. Append A, join B, append C gives
    // the starts 0 and 2.
    if (isNewStep) stepStarts_.push_back(children_.size());
    children_.push_back(std::move(tween));
}

std::size_t Sequence::StepEnd(std::size_t step) const {
    return step + 1 < stepStarts_.size() ? stepStarts_[step + 1] : children_.size();
}

double Sequence::Advance(double delta) {
    for (;;) {
        while (current_ < stepStarts_.size()) {
            bool isStepDone = true;
            // If every tween of the step is already finished or killed, the whole delta goes on to
            // the next step.
            double leftover = delta;
            // Callbacks may append to the sequence (or send it back): index afresh every time,
            // the i-th tween of the current step.
            for (std::size_t i = 0;
                 current_ < stepStarts_.size() && stepStarts_[current_] + i < StepEnd(current_);
                 ++i) {
                Tween* child = children_[stepStarts_[current_] + i].get();
                if (child->isKilled_ || child->isComplete_) continue;
                const double left = child->Step(delta);
                if (isKilled_) return -1;
                if (left < 0) {
                    isStepDone = false;
                } else {
                    // The step ends with its slowest tween, which is the one with the least time
                    // left over.
                    leftover = std::min(leftover, left);
                }
            }
            if (!isStepDone) {
                position_ += delta;
                Fire(onUpdate_);
                return -1;
            }
            position_ += delta - leftover;
            delta = leftover;
            ++current_;
        }
        ++completedLoops_;
        Fire(onStepComplete_);
        if (isKilled_) return -1;
        if (loops_ >= 0 && completedLoops_ >= loops_) {
            MarkComplete();
            Fire(onComplete_);
            return delta;
        }
        // Compares time played with the start of this loop. If none passed, the loop would repeat
        // forever within one frame.
        const bool isEmptyLoop = position_ - loopStartPosition_ <= kEpsilon;
        // Each new loop puts the children back and plays forward again; the loop type is not
        // consulted here.
        RewindSteps();
        if (isKilled_) return -1;
        current_ = 0;
        loopStartPosition_ = position_;
        if (isEmptyLoop) return -1;  // endless loops that take no time: one per frame
    }
}

// Undoes the tweens in reverse order, because each one wrote over what the one before it left. If
// A moved x from 0 to 5 and B from 5 to 9, B writes 5 and then A writes 0; the other way round, x
// would end at 5.
void Sequence::RewindSteps() {
    // Last step first, and inside a step its last tween first.
    for (std::size_t i = children_.size(); i-- > 0;) {
        children_[i]->Rewind();
        if (isKilled_) return;
    }
}

void Sequence::Rewind() {
    if (isKilled_) return;
    RewindSteps();
    ResetProgress();
    current_ = 0;
    loopStartPosition_ = 0;
}

// Rewinds everything and plays the whole time in a single Advance, so the callbacks of children
// and loops on the way do fire, unlike in a plain tween's jump.
void Sequence::GotoPosition(double seconds) {
    RewindSteps();
    if (isKilled_) return;
    ResetProgress();
    current_ = 0;
    loopStartPosition_ = 0;
    // Set by hand because ResetProgress has just cleared it; the delay counts as passed, so
    // seconds is measured after it.
    isStarted_ = true;
    delayElapsed_ = delay_;
    Advance(CleanSeconds(seconds));
}

// Marks the children too, so a reference held to one of them also reports it as inactive.
void Sequence::MarkKilled() {
    isKilled_ = true;
    for (auto& child : children_) child->MarkKilled();
}

// The list must be sorted in ascending order, which KillTargets sees to. Tweens without a target
// do not match.
bool Tween::HasTargetIn(const std::vector<const void*>& sorted) const {
    return target_ && std::binary_search(sorted.begin(), sorted.end(), target_);
}

// One matching child is enough, so killing by target ends the whole sequence and not just that
// child.
bool Sequence::HasTargetIn(const std::vector<const void*>& sorted) const {
    if (Tween::HasTargetIn(sorted)) return true;
    for (const auto& child : children_) {
        if (child->HasTargetIn(sorted)) return true;
    }
    return false;
}

bool Sequence::HasTarget(const void* target) const {
    if (target_ == target) return true;
    for (const auto& child : children_) {
        if (child->HasTarget(target)) return true;
    }
    return false;
}

// Adds up the longest tween of each step, delays and loops included. Joined tweens of 0.5 and of
// 0.4 with a delay of 0.2, followed by one of 1, make 1.6. An endless child makes the result
// infinite.
double Sequence::Duration(bool includeLoops) const {
    double one = 0;
    for (std::size_t step = 0; step < stepStarts_.size(); ++step) {
        double longest = 0;
        for (std::size_t i = stepStarts_[step]; i < StepEnd(step); ++i) {
            const Tween& child = *children_[i];
            if (!child.isKilled_) longest = std::max(longest, child.delay_ + child.Duration(true));
        }
        one += longest;
    }
    if (!includeLoops) return one;
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return one * loops_;
}

// --- TweenEngine -----------------------------------------------------------------------------

TweenEngine::TweenEngine(LogFunction log) : log_(std::move(log)) {}

// Marks every tween killed before destroying any, so closures that are torn down on the way do not
// find another tween still active.
TweenEngine::~TweenEngine() {
    for (auto& tween : tweens_) {
        if (tween) tween->MarkKilled();
    }
    tweens_.clear();
}

// The getter is not called here but when the tween starts.
Tween& TweenEngine::To(Getter<float> get, Setter<float> set, float end, double duration) {
    return Add(
        std::make_unique<ValueTween<float>>(*this, std::move(get), std::move(set), end, duration));
}

Tween& TweenEngine::To(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, double duration) {
    return Add(
        std::make_unique<ValueTween<Vec3>>(*this, std::move(get), std::move(set), end, duration));
}

Tween& TweenEngine::To(Getter<Color> get, Setter<Color> set, Color end, double duration) {
    return Add(
        std::make_unique<ValueTween<Color>>(*this, std::move(get), std::move(set), end, duration));
}

Tween& TweenEngine::Punch(Getter<Vec3> get, Setter<Vec3> set, Vec3 punch, double duration,
                          int vibrato, float elasticity) {
    return Add(std::make_unique<PunchTween>(*this, std::move(get), std::move(set), punch, duration,
                                            vibrato, elasticity));
}

Tween& TweenEngine::Shake(Getter<Vec3> get, Setter<Vec3> set, double duration, Vec3 strength,
                          int vibrato, float randomness, bool fadeOut) {
    return Add(std::make_unique<ShakeTween>(*this, std::move(get), std::move(set), duration,
                                            strength, vibrato, randomness, fadeOut));
}

Tween& TweenEngine::Path(Getter<Vec3> get, Setter<Vec3> set, std::vector<Vec3> points,
                         double duration) {
    return Add(std::make_unique<PathTween>(*this, std::move(get), std::move(set), std::move(points),
                                           duration));
}

Tween& TweenEngine::Text(Setter<const std::string&> set, std::string end, double duration) {
    return Add(std::make_unique<TextTween>(*this, std::move(set), std::move(end), duration));
}

Tween& TweenEngine::BlendableBy(Setter<Vec3> addDelta, Vec3 by, double duration) {
    return Add(std::make_unique<BlendTween>(*this, std::move(addDelta), by, duration));
}

Tween& TweenEngine::Wait(double duration) {
    return Add(std::make_unique<WaitTween>(*this, duration));
}

// The engine steps it like any other tween. An empty sequence with one loop completes at its first
// Update and then accepts no more tweens, so fill it before that.
Sequence& TweenEngine::NewSequence() {
    return Add(std::unique_ptr<Sequence>(new Sequence(*this)));
}

void TweenEngine::Update(double dt) {
    // A nested call would step tweens a second time in the same frame, and its Sweep could destroy
    // the one whose callback is running.
    if (isUpdating_) {
        Log("TweenEngine::Update ignored: called from inside a tween callback");
        return;
    }
    dt = CleanSeconds(dt);
    isUpdating_ = true;
    // Tweens made by callbacks land at the end of the list and still run in this frame.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        // Looked up by index each time, because callbacks can make the list grow and move. A slot
        // is null when its tween went into a sequence.
        Tween* tween = tweens_[i].get();
        if (tween == nullptr || tween->isKilled_ || tween->isPaused_ || tween->isComplete_) {
            continue;
        }
        // A new or restarted tween gets no time in its first update, so it shows its start value
        // instead of jumping ahead by a frame that began before it did.
        const double delta = tween->isFresh_ ? 0.0 : dt;
        tween->isFresh_ = false;
        Guarded(*tween, [tween, delta] { tween->Step(delta); });
    }
    isUpdating_ = false;
    // Left until the loop is over, because removing tweens shifts the indices and destroys objects
    // that may still be running.
    if (needsSweep_) Sweep();
}

// A completed tween with auto-kill off still counts as live and can be found by id or target.
bool TweenEngine::IsLive(const Tween* tween) {
    return tween != nullptr && !tween->isKilled_ && !(tween->isComplete_ && tween->isAutoKill_);
}

std::unique_ptr<Tween> TweenEngine::Release(Tween& tween) {
    if (tween.owner_ != nullptr) return nullptr;
    std::size_t slot = tween.slot_;
    // The stored slot is trusted only if it still holds this very tween; otherwise the list is
    // searched.
    if (slot >= tweens_.size() || tweens_[slot].get() != &tween) {
        auto it = std::find_if(tweens_.begin(), tweens_.end(),
                               [&tween](const auto& p) { return p.get() == &tween; });
        if (it == tweens_.end()) return nullptr;
        slot = static_cast<std::size_t>(it - tweens_.begin());
    }
    needsSweep_ = true;  // leaves an empty slot behind
    return std::move(tweens_[slot]);
}

// Packs the live tweens to the front in their old order and renumbers their slots. A list of A, an
// empty slot, a killed tween and D becomes A and D, with D in slot 1.
void TweenEngine::Sweep() {
    // Cleared first, so a kill made while the old tweens are being destroyed requests another
    // sweep.
    needsSweep_ = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (!tweens_[i]) continue;
        if (IsLive(tweens_[i].get())) {
            if (kept != i) tweens_[kept] = std::move(tweens_[i]);
            tweens_[kept]->slot_ = kept;
            ++kept;
        } else {
            // Tweens that completed are not marked killed yet; this does it for them and for their
            // children.
            tweens_[i]->MarkKilled();
            graveyard_.push_back(std::move(tweens_[i]));
        }
    }
    tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(kept), tweens_.end());
    // Destroyed only now, after the list is whole again (closures may own anything).
    graveyard_.clear();
}

void TweenEngine::Play(const TweenId& id) {
    // An unset id matches nothing, so the call cannot reach every tween that was given no id. Only
    // top-level tweens are searched, not those inside sequences.
    if (!id.IsSet()) return;
    for (auto& tween : tweens_) {
        if (IsLive(tween.get()) && tween->id_ == id) tween->Play();
    }
}

void TweenEngine::Pause(const TweenId& id) {
    if (!id.IsSet()) return;
    for (auto& tween : tweens_) {
        if (IsLive(tween.get()) && tween->id_ == id) tween->Pause();
    }
}

void TweenEngine::Kill(const TweenId& id) {
    if (!id.IsSet()) return;
    for (auto& tween : tweens_) {
        // Kill only sets flags, so the list does not change under this loop.
        if (IsLive(tween.get()) && tween->id_ == id) tween->Kill();
    }
}

void TweenEngine::Goto(const TweenId& id, double seconds, bool andPlay) {
    if (!id.IsSet()) return;
    // Goto fires callbacks, which may add tweens: index afresh and skip the new ones.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count && i < tweens_.size(); ++i) {
        Tween* tween = tweens_[i].get();
        if (IsLive(tween) && tween->id_ == id) {
            tween->Goto(seconds, andPlay);
        }
    }
}

// A tween still waiting out its delay counts as playing; a paused or completed one does not.
bool TweenEngine::IsPlaying(const TweenId& id) const {
    if (!id.IsSet()) return false;
    return std::any_of(tweens_.begin(), tweens_.end(), [&id](const auto& tween) {
        return IsLive(tween.get()) && tween->id_ == id && !tween->isPaused_ && !tween->isComplete_;
    });
}

// Includes paused tweens and completed ones kept with auto-kill off.
int TweenEngine::Count(const TweenId& id) const {
    if (!id.IsSet()) return 0;
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [&id](const auto& tween) {
        return IsLive(tween.get()) && tween->id_ == id;
    }));
}

// Also ends a whole sequence if any tween inside it has this target.
void TweenEngine::KillTarget(const void* target) {
    if (target == nullptr) return;
    for (auto& tween : tweens_) {
        if (IsLive(tween.get()) && tween->HasTarget(target)) tween->Kill();
    }
}

// Takes its own copy of the list because it sorts it. Each tween then needs a binary search
// instead of one pass over the list for every target.
void TweenEngine::KillTargets(std::vector<const void*> targets) {
    if (targets.empty()) return;
    // A heap sort: the web build then needs no introsort.
    std::make_heap(targets.begin(), targets.end());
    std::sort_heap(targets.begin(), targets.end());
    for (auto& tween : tweens_) {
        if (IsLive(tween.get()) && tween->HasTargetIn(targets)) tween->Kill();
    }
}

// Fires no completion callbacks; the tweens are destroyed in the sweep after the next Update.
void TweenEngine::KillAll() {
    for (auto& tween : tweens_) {
        if (tween) tween->Kill();
    }
}

// Counts top-level tweens only, so a sequence is one however many tweens it holds.
int TweenEngine::ActiveCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [](const auto& tween) { return IsLive(tween.get()); }));
}

float TweenEngine::RandomFloat() {
    // The top 24 bits: exact in a float, and the same on every standard library.
    const auto bits = static_cast<std::uint32_t>(random_() & 0xFFFFFFFFu);
    // The result runs from 0 up to but not including 1: the largest value is 16777215 / 16777216.
    return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
}

void TweenEngine::Log(const std::string& line) {
    if (!log_) return;
    try {
        log_(line);
    } catch (...) {
        // A failing log must not take the frame down.
    }
}

}  // namespace mt
