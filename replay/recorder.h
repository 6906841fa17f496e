#pragma once
// A recording of play: text, one command a line, in the headless game's script language, so a
// recording reads as a script and plays as one. It holds what is needed to play the run again
// from its start and nothing that can be worked out again:
//
//   merge-trails-recording 1 0.1.0 8c1f03aa      format, format version, build version, documents
//   attempt daily 2026-12-22 local-1a2b3c4d 3 2718281828   the attempt it is for (or "attempt none")
//   now 2026-12-22T08:00:00.250Z                 the UTC clock at launch
//   seed 1733000000                              the launch's random seed
//   pref coins 12                                the stored values at the start (first launch only)
//   start
//   frames 41                                    frames of 1/60 s with nothing arriving
//   pointer down 270.5 613.25                    a touch, in the 540 x 960 picture's pixels
//   frames 3
//   dt 0.05                                      one frame of another length
//   press Escape                                 a key, for the next frame
//   app pause                                    the app is paused / resumed / quits (no frame)
//   player 5f0c2a9e1b3d4c6a                      the online player's id, when the game first learns it
//   now 2026-12-22T08:01:10Z                     the clock set afresh before the next frame
//   seed 1733000999                              a later launch: its seed, clock and
//   now 2026-12-22T09:00:00Z
//   relaunch                                     the app starts again on what it saved
//
// Events come before the frame that takes them. A later launch starts from what the game itself
// saved, never from stored values in the recording.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input.h"
#include "engine/math.h"
#include "progress/attempts.h"

namespace mt {

class Game;

inline constexpr std::string_view kRecordingFormat = "merge-trails-recording";
inline constexpr int kRecordingFormatVersion = 1;

// The level and daily documents as a recording names them: 8 hex digits of a fixed hash.
std::string DocumentsHash(std::string_view levelDocument, std::string_view dailyDocument);

// A touch position in the picture's pixels on the grid a recording keeps (1/64 px): the position
// the game is handed, recorded and replayed, is the same number.
Vec2 RecordedPoint(Vec2 picturePixels);

// A position as a recording writes it: on the 1/64 grid it reads back as the same number.
std::string RecordedNumber(double value);

class Recorder {
public:
    explicit Recorder(std::string documentsHash);
    // A recording made by this build with these documents, to go on with at the next launch (its
    // chain gets a segment more); nothing for any other text.
    static std::unique_ptr<Recorder> Resume(std::string_view text, const std::string& documentsHash);

    // The app starts: the clock, the launch's random seed, and on the first launch the stored
    // values (every key of the store); later launches are relaunches.
    // A relaunch without a clock or a seed goes on with the clock and the random source as they
    // stand (the headless game's relaunch).
    void Launch(std::optional<std::int64_t> utcMillis, std::optional<std::uint32_t> launchSeed,
                const std::map<std::string, int>& stored);
    // The random source seeded afresh (the headless game's `seed`).
    void Seed(std::uint32_t seed);
    void Pointer(std::string_view phase, Vec2 picturePixels, int pointerId);
    void Press(Key key);
    void App(std::string_view what);  // "pause", "resume" or "quit"
    void Player(const std::string& playerId);
    void Now(std::int64_t utcMillis);
    // A frame has run with everything recorded since the previous one. Its time is 1/60 s or
    // whole milliseconds (others are written to the nearest millisecond).
    void Frame(double dt);
    // A frame of `dt` is being played: the recording as it stands before the frame ends (taken by
    // a report made inside it) includes that frame, so a replay reaches the report too.
    void FrameBegins(double dt) { frameUnderWay_ = dt; }
    // The attempt the recording is for: the last daily attempt that was in play, else the last
    // level attempt that was, else the last to begin; with SetDailyOnly the last daily one.
    void Attempt(Attempts::Board board, const AttemptState& attempt, bool isInPlay);
    void SetDailyOnly(bool isDailyOnly) { isDailyOnly_ = isDailyOnly; }

    std::string Text() const;
    long long FrameCount() const { return frameCount_; }
    double Seconds() const { return seconds_; }

private:
    void Event(std::string line);
    void FlushFrames();

    std::string header_;
    std::string attempt_{"attempt none"};
    bool isDailyOnly_ = false;
    int attemptRank_ = 0;  // 3: a daily in play, 2: a level in play, 1: any
    std::string body_;
    long long pendingFrames_ = 0;
    std::optional<double> frameUnderWay_;
    long long frameCount_ = 0;
    double seconds_ = 0;
    bool hasLaunched_ = false;
};

// Whether an attempt of `board` is the one in play (what Recorder::Attempt is told as it begins
// or comes into play).
bool IsAttemptInPlay(const Game& game, Attempts::Board board);

// Key names as scripts write them.
const char* KeyName(Key key);

}  // namespace mt
