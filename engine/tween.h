#pragma once
// The tween core: animates values over time through getter/setter closures. It knows nothing
// about scene objects; scene_tweens.h binds it to transforms, sprites and labels.
//
// Timing rules the game relies on:
// - TweenEngine::Update(dt) runs once per frame. A tween made during a frame (before or inside
//   that frame's Update) is first processed in that Update at time 0; dt counts from the next.
// - A tween waits for its delay, then captures its start value, fires OnStart and plays. Time
//   left over past the delay in that frame carries into the play time.
// - A tween of duration d lands exactly on its end value and fires OnComplete in the first
//   frame whose play time reaches d (within 1e-6 s).
// - Killing is safe anywhere, also from inside callbacks: a killed tween never calls any of its
//   closures again; its memory is released at the end of the next Update.
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/function.h"
#include "math.h"

namespace mt {

class TweenEngine;
class Sequence;

enum class LoopType { Restart, Yoyo };
enum class Ease { OutQuad, Linear };

// The eased value of `t` (0..1).
double EaseValue(Ease ease, double t);

// A tween's id: nothing, an int or a string. The int 5 and the string "5" are different ids;
// the empty id matches nothing.
class TweenId {
public:
    TweenId() = default;
    TweenId(int value) : value_(value) {}
    TweenId(const char* value);
    TweenId(std::string value);
    // Out of line: a name's string is made and dropped in one place, not at every use.
    TweenId(const TweenId& other);
    TweenId(TweenId&& other) noexcept;
    TweenId& operator=(const TweenId& other);
    TweenId& operator=(TweenId&& other) noexcept;
    ~TweenId();

    bool IsSet() const { return !std::holds_alternative<std::monostate>(value_); }
    bool operator==(const TweenId&) const = default;
    // For logs: "5", "\"pbar\"" or "(none)".
    std::string ToString() const;

private:
    std::variant<std::monostate, int, std::string> value_;
};

// One tween, owned by its TweenEngine (or by the sequence it was appended to). The engine hands
// out references for chaining; a reference stays valid until the end of the Update in which the
// tween completes, or of the first Update after it was killed (never hold one longer).
class Tween {
public:
    using Callback = Function<void()>;

    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetDelay(double seconds);
    Tween& SetId(TweenId id);
    // count -1 (or any negative) plays forever, 0 and 1 play once. Restart jumps back to the
    // start value; Yoyo plays back to it, eased the same way as forward. The delay comes once,
    // before the first loop.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // The end value becomes start + the given value, resolved when the tween starts.
    Tween& SetRelative(bool isRelative = true);
    // With false the tween stays after completing and can be sent back with Goto or Restart.
    Tween& SetAutoKill(bool isAutoKill);
    // The key KillTarget matches (an object or a component); nullptr means none.
    Tween& SetTarget(const void* target);
    Tween& SetEase(Ease ease);

    // Callbacks. A throwing callback is logged ("Tween callback failed: ...") and the tween
    // carries on. OnStart fires each time the tween starts: first play, after Restart, and on
    // every loop of a sequence holding it. OnUpdate fires after each change of the value.
    // OnStepComplete fires after every loop, the last one included, then OnComplete.
    Tween& OnStart(Callback callback);
    Tween& OnUpdate(Callback callback);
    Tween& OnStepComplete(Callback callback);
    Tween& OnComplete(Callback callback);

    // Removes the tween without completing it: no further callbacks, no further value changes.
    void Kill();
    void Pause() { isPaused_ = true; }
    void Play() { isPaused_ = false; }
    // Jumps to `seconds` of the play timeline (loops included, the delay skipped), applies the
    // value there and fires OnUpdate; reaching the end completes the tween (OnComplete). A tween
    // that had not started yet starts first (start value, OnStart). Pauses unless `andPlay`.
    // A sequence replays itself from its start up to `seconds`, so its tweens' callbacks fire
    // on the way. Ignored for tweens inside a sequence (the sequence drives them).
    void Goto(double seconds, bool andPlay = false);
    // Back to the start value and playing from the beginning again, delay included. The
    // start value captured the first time is kept.
    void Restart();

    // Not killed and not yet removed after completing.
    bool IsActive() const;
    bool IsPlaying() const { return IsActive() && !isPaused_ && !isComplete_; }
    bool IsPaused() const { return isPaused_; }
    bool IsComplete() const { return isComplete_; }
    bool IsInSequence() const { return owner_ != nullptr; }
    // Play time of one loop, or of all loops (infinity when it loops forever). Delay excluded.
    virtual double Duration(bool includeLoops = true) const;
    // Play time so far (loops included, delay excluded).
    double Position() const { return position_; }
    std::int64_t CompletedLoops() const { return completedLoops_; }
    double Delay() const { return delay_; }
    const TweenId& Id() const { return id_; }
    const void* Target() const { return target_; }

protected:
    Tween(TweenEngine& engine, double duration, Ease ease = Ease::OutQuad);

    // Captures the start value and prepares the end value; runs once, when the tween first
    // starts.
    virtual void Begin() {}
    // Shows the value at fraction `u` (0..1, not eased) of one loop; `isBackward` on the way
    // back of a yoyo loop.
    virtual void Apply(double u, bool isBackward) {
        (void)u;
        (void)isBackward;
    }
    // Plays on by `delta` seconds once started; returns the seconds left over after the tween
    // completed, or -1 while it still runs.
    virtual double Advance(double delta);
    // Shows the start value again and forgets the progress (keeps the captured start value).
    virtual void Rewind();
    virtual void GotoPosition(double seconds);
    virtual void MarkKilled() { isKilled_ = true; }
    virtual bool HasTarget(const void* target) const { return target_ == target; }
    // Whether the tween (or, for a sequence, any of its tweens) has one of `sorted` as target.
    virtual bool HasTargetIn(const std::vector<const void*>& sorted) const;

    double Eased(double u) const { return EaseValue(ease_, u); }
    // Calls a callback unless the tween was killed; exceptions are logged and swallowed.
    void Fire(Callback& callback);
    void ResetProgress();
    void MarkComplete();
    bool IsLoopBackward(std::int64_t loop) const {
        return loopType_ == LoopType::Yoyo && loop % 2 == 1;
    }

    // Delay, start, then Advance. Returns like Advance.
    double Step(double delta);

    TweenEngine* engine_;
    Sequence* owner_ = nullptr;
    std::size_t slot_ = 0;  // index in the engine's list while it is a top-level tween
    double duration_;
    double delay_ = 0;
    double delayElapsed_ = 0;
    double position_ = 0;
    std::int64_t completedLoops_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_;
    TweenId id_;
    const void* target_ = nullptr;
    Callback onStart_, onUpdate_, onStepComplete_, onComplete_;
    bool isRelative_ = false;
    bool isAutoKill_ = true;
    bool isFresh_ = true;  // not processed by an Update yet
    bool isStarted_ = false;
    bool hasBegun_ = false;
    bool isComplete_ = false;
    bool isPaused_ = false;
    bool isKilled_ = false;

    friend class TweenEngine;
    friend class Sequence;
};

// Tweens played one after another (Append) or alongside the previous one (Join). Appended
// tweens start, capture their start values and fire OnStart when their turn comes; their own
// delays count inside the sequence. Loops restart the whole sequence (Yoyo plays like Restart).
class Sequence : public Tween {
public:
    // Moves `tween` (a top-level tween of the same engine) into this sequence.
    Sequence& Append(Tween& tween);
    // Runs `tween` together with the last appended step.
    Sequence& Join(Tween& tween);
    Sequence& AppendInterval(double seconds);
    Sequence& AppendCallback(Callback callback);

    Sequence& SetDelay(double seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& SetId(TweenId id) {
        Tween::SetId(std::move(id));
        return *this;
    }
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart) {
        Tween::SetLoops(count, type);
        return *this;
    }
    Sequence& SetAutoKill(bool isAutoKill) {
        Tween::SetAutoKill(isAutoKill);
        return *this;
    }
    Sequence& SetTarget(const void* target) {
        Tween::SetTarget(target);
        return *this;
    }
    Sequence& OnStart(Callback c) {
        Tween::OnStart(std::move(c));
        return *this;
    }
    Sequence& OnUpdate(Callback c) {
        Tween::OnUpdate(std::move(c));
        return *this;
    }
    Sequence& OnStepComplete(Callback c) {
        Tween::OnStepComplete(std::move(c));
        return *this;
    }
    Sequence& OnComplete(Callback c) {
        Tween::OnComplete(std::move(c));
        return *this;
    }

    double Duration(bool includeLoops = true) const override;
    int StepCount() const { return static_cast<int>(stepStarts_.size()); }

private:
    explicit Sequence(TweenEngine& engine) : Tween(engine, 0) {}
    void Add(Tween& tween, bool isJoin);
    void AddOwned(std::unique_ptr<Tween> tween, bool isJoin);
    double Advance(double delta) override;
    void Rewind() override;
    void RewindSteps();
    void GotoPosition(double seconds) override;
    void MarkKilled() override;
    bool HasTarget(const void* target) const override;
    bool HasTargetIn(const std::vector<const void*>& sorted) const override;

    // Where step `step` ends in children_ (the next step's start, or the end).
    std::size_t StepEnd(std::size_t step) const;

    // The tweens in the order they were added: each step is a run of them (a Join extends the
    // last step), starting at its entry in stepStarts_.
    std::vector<std::unique_ptr<Tween>> children_;
    std::vector<std::size_t> stepStarts_;
    std::size_t current_ = 0;  // the step playing now
    double loopStartPosition_ = 0;

    friend class TweenEngine;
};

class TweenEngine {
public:
    using LogFunction = Function<void(const std::string&)>;
    template <class T>
    using Getter = Function<T()>;
    template <class T>
    using Setter = Function<void(T)>;

    explicit TweenEngine(LogFunction log = {});
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // From the current value (read when the tween starts) to `end`.
    Tween& To(Getter<float> get, Setter<float> set, float end, double duration);
    Tween& To(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, double duration);
    Tween& To(Getter<Color> get, Setter<Color> set, Color end, double duration);
    // Swings around the start value and comes back to it exactly: out by `punch`, back past the
    // start by punch × elasticity, and so on with the swing shrinking linearly to nothing.
    // max(2, round(vibrato × duration)) swings; elasticity 0 only ever swings out and back.
    Tween& Punch(Getter<Vec3> get, Setter<Vec3> set, Vec3 punch, double duration, int vibrato = 10,
                 float elasticity = 1);
    // Random offsets around the start value (up to `strength` on each axis), the direction
    // turning roughly half a turn ± `randomness` degrees each time; smaller towards the end
    // with `fadeOut`; ends exactly on the start value. Randomness comes from Seed.
    Tween& Shake(Getter<Vec3> get, Setter<Vec3> set, double duration, Vec3 strength,
                 int vibrato = 10, float randomness = 90, bool fadeOut = true);
    // Through `points` at constant speed (linear ease). The path starts at the value the tween
    // starts from: it is put in front of the points unless the first point equals it.
    Tween& Path(Getter<Vec3> get, Setter<Vec3> set, std::vector<Vec3> points, double duration);
    // Reveals `end` character by character (UTF-8 aware); the whole text at completion.
    Tween& Text(Setter<const std::string&> set, std::string end, double duration);
    // Adds `by` over time, handing each frame only the change since the last frame, so several
    // of them (and other tweens) on the same value add up.
    Tween& BlendableBy(Setter<Vec3> addDelta, Vec3 by, double duration);
    // A tween that only takes time (for callbacks and chaining).
    Tween& Wait(double duration);
    Sequence& NewSequence();

    void Update(double dt);

    // By id; these act on top-level tweens and sequences (not tweens inside a sequence).
    void Play(const TweenId& id);
    void Pause(const TweenId& id);
    void Kill(const TweenId& id);
    void Goto(const TweenId& id, double seconds, bool andPlay = false);
    bool IsPlaying(const TweenId& id) const;
    int Count(const TweenId& id) const;
    // Kills every tween with this target and every sequence holding one.
    void KillTarget(const void* target);
    // Kills every tween whose target is one of `targets` (one pass over the tweens).
    void KillTargets(std::vector<const void*> targets);
    void KillAll();
    // Live top-level tweens and sequences.
    int ActiveCount() const;

    void Seed(std::uint32_t seed) { random_.seed(seed); }
    // Uniform in [0, 1), the same on every platform.
    float RandomFloat();

    void Log(const std::string& line);

private:
    friend class Tween;
    friend class Sequence;

    template <class T>
    T& Add(std::unique_ptr<T> tween);
    // Takes a top-level tween out of the list (for a sequence); null if it is not there.
    std::unique_ptr<Tween> Release(Tween& tween);
    void Sweep();
    static bool IsLive(const Tween* tween);
    // Runs `action` on `tween`; an exception from its closures kills the tween.
    template <class F>
    void Guarded(Tween& tween, F&& action);

    std::vector<std::unique_ptr<Tween>> tweens_;
    std::vector<std::unique_ptr<Tween>> graveyard_;
    LogFunction log_;
    std::mt19937 random_;
    bool isUpdating_ = false;
    bool needsSweep_ = false;
};

}  // namespace mt
