#pragma once
// Waiting routines: a routine runs until it waits (some seconds or one frame) and the engine
// resumes it on a later frame.
//
//     Routine NextLevel(double delay) {
//         co_await WaitSeconds{delay};
//         ...
//     }
//
// The web toolchain's standard library only offers the coroutine support under
// <experimental/coroutine>, so the handful of names we need come through `mt::co`.
#if __has_include(<coroutine>) && !defined(MT_FORCE_EXPERIMENTAL_COROUTINE)
#include <coroutine>
namespace mt::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace mt::co
#else
#include <experimental/coroutine>
namespace mt::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace mt::co
#endif

#include <exception>
#include <utility>

namespace mt {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, Frame } kind = Kind::None;
    double seconds = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Routines do not start by themselves: the runner steps them, the first time at once.
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// co_await WaitSeconds{0.25}: resumes at the first frame at which 0.25 s of game time have
// passed since the wait began (always at least one frame later).
struct WaitSeconds {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {RoutineWait::Kind::Seconds, seconds};
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {RoutineWait::Kind::Frame, 0};
    }
    void await_resume() const noexcept {}
};

}  // namespace mt
