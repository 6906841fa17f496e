#pragma once
// Recording the game as a front end plays it: everything that reaches the game goes through
// here on its way in, so the recording holds exactly what the game was handed. Touches are
// handed to the game in the 540 x 960 picture's pixels (on the grid recordings keep) with the
// camera set to that picture for the frame, frame times on whole milliseconds (1/60 s when
// within two of it), and the clock is game time, set back to the wall clock when they drift a
// second apart.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input.h"
#include "engine/math.h"
#include "platform/clock.h"
#include "platform/manual_clock.h"
#include "replay/recorder.h"

namespace mt {

class Engine;
class Game;
class PrefStore;

// A clock that runs on game time and follows the wall clock.
class FollowingClock : public Clock {
public:
    explicit FollowingClock(const Clock& wall) : wall_(wall), time_(wall.NowUtcMillis()) {}
    std::int64_t NowUtcMillis() const override { return time_.NowUtcMillis(); }
    void Advance(double seconds) override { time_.Advance(seconds); }
    // Back to the wall clock when it is a second or more away: the new time, or nothing.
    std::optional<std::int64_t> Follow();

private:
    const Clock& wall_;
    ManualClock time_;
};

// A frame's time as the game gets it: exactly 1/60 s within 2 ms of it, else whole milliseconds
// (at most 0.1 s).
double PlayedFrameTime(double seconds);

class LiveRecording {
public:
    enum class Keep {
        Everything,       // from this launch (or the recording it goes on with) on
        TheDailyAttempt,  // from the launch in which the current daily attempt began
    };
    LiveRecording(Engine& engine, FollowingClock& clock, std::string documentsHash, Keep keep);
    ~LiveRecording();

    // The app has started with this store and this launch seed, going on with `previous` when
    // it is a recording of this build (its chain gets this launch as a segment more).
    void Launch(const PrefStore& prefs, std::uint32_t launchSeed, std::string_view previous);
    // Follows the game's attempts (call once the game is built, before its first frame).
    void Watch(Game& game);

    // A pointer event in the engine camera's pixels: 0 down, 1 move, 2 up, 3 cancel.
    void Pointer(int phase, int pointerId, Vec2 screen);
    void Press(Key key);
    void App(const char* what);  // "pause", "resume", "quit": before the game's handler runs
    // One frame of `seconds` (made a played frame time), with the clock followed first.
    void Tick(double seconds);
    // The online player's id as the game is told it, recorded when it changes.
    std::string PlayerId(const std::string& onlineId);

    std::string Text() const;
    std::size_t Size() const { return Text().size(); }

private:
    template <class F>
    void Each(F&& f) {
        if (chain_) f(*chain_);
        if (fresh_) f(*fresh_);
    }

    Engine& engine_;
    FollowingClock& clock_;
    std::string documentsHash_;
    Keep keep_;
    std::unique_ptr<Recorder> chain_;  // the recording kept
    std::unique_ptr<Recorder> fresh_;  // from this launch, for a daily attempt that begins in it
    std::string playerId_;
};

}  // namespace mt
