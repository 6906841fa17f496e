/*
 * Takes down what a front end feeds the game and hands touches, keys and frames on in the same
 * rounded form that was written. Launch sets up one or two Recorders, and Each sends both the same
 * events until a new daily attempt makes fresh_ the kept chain. Launch has to come first, because
 * without a recorder the events go unrecorded. Text reads chain_ alone.
 */
#include "replay/live_recording.h"

#include <cmath>

#include "bootstrap/game.h"
#include "engine/engine.h"
#include "game/main_script.h"
#include "platform/pref_store.h"
#include "progress/attempts.h"

namespace mt {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPictureWidth = 540;
constexpr int kPictureHeight = 960;

}  // namespace

std::optional<std::int64_t> FollowingClock::Follow() {
    const std::int64_t wall = wall_.NowUtcMillis();
    const std::int64_t now = time_.NowUtcMillis();
    // A drift of 999 ms either way is left alone, while 1000 ms moves game time forwards or back.
    // The caller must record the returned time, or a replay's clock would part from the game's
    // here.
    if (wall - now < 1000 && now - wall < 1000) return std::nullopt;
    time_.SetUtcMillis(wall);
    return wall;
}

double PlayedFrameTime(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    // 0.0175 is within 2 ms of 1/60 and becomes exactly kFrame, which Recorder::Frame tests for
    // equality. 0.0334 becomes 0.033, and 0.25 is cut to 0.1.
    if (std::fabs(seconds - kFrame) < 0.002) return kFrame;
    return std::round(std::fmin(seconds, 0.1) * 1000.0) / 1000.0;
}

LiveRecording::LiveRecording(Engine& engine, FollowingClock& clock, std::string documentsHash, Keep keep)
    : engine_(engine), clock_(clock), documentsHash_(std::move(documentsHash)), keep_(keep) {}

LiveRecording::~LiveRecording() = default;

void LiveRecording::Launch(const PrefStore& prefs, std::uint32_t launchSeed, std::string_view previous) {
    const std::int64_t now = clock_.NowUtcMillis();
    chain_ = Recorder::Resume(previous, documentsHash_);
    if (chain_) {
        // Resume has marked this chain as launched, so Launch writes a relaunch and ignores the
        // stored values; an empty map will do.
        chain_->Launch(now, launchSeed, {});
        // A daily attempt that begins in this launch is recorded from this launch's start.
        if (keep_ == Keep::TheDailyAttempt) {
            fresh_ = std::make_unique<Recorder>(documentsHash_);
            fresh_->SetDailyOnly(true);
            fresh_->Launch(now, launchSeed, prefs.All());
        }
        return;
    }
    chain_ = std::make_unique<Recorder>(documentsHash_);
    chain_->SetDailyOnly(keep_ == Keep::TheDailyAttempt);
    chain_->Launch(now, launchSeed, prefs.All());
}

void LiveRecording::Watch(Game& game) {
    game.GetAttempts().onAttempt = [this, &game](Attempts::Board board, const AttemptState& a, Attempts::Event event) {
        // The swap comes before Each so that the new chain gets the attempt line. It leaves fresh_
        // empty, so a second daily attempt in this launch stays in the same chain.
        if (board == Attempts::Board::Daily && event == Attempts::Event::Begun && fresh_) {
            // A new daily attempt: the chain before this launch was another attempt's.
            chain_ = std::move(fresh_);
        }
        const bool isInPlay = IsAttemptInPlay(game, board);
        Each([&](Recorder& r) { r.Attempt(board, a, isInPlay); });
    };
}

void LiveRecording::Pointer(int phase, int pointerId, Vec2 screen) {
    static constexpr const char* kPhases[] = {"down", "move", "up", "cancel"};
    if (phase < 0 || phase > 3) phase = 3;
    // The point as the 540 x 960 picture shows it.
    Camera picture = engine_.MainCamera();
    const Vec2 world = picture.ScreenToWorld(screen);
    // The copy gets the picture's size after the world point was found with the front end's size,
    // which leaves the engine's own camera as it was.
    picture.SetScreenSize(kPictureWidth, kPictureHeight);
    const Vec2 p = phase == 3 ? Vec2{} : RecordedPoint(picture.WorldToScreen(world));
    Each([&](Recorder& r) { r.Pointer(kPhases[phase], p, pointerId); });
    Input& input = engine_.GetInput();
    if (phase == 0) input.PointerDown(pointerId, p);
    if (phase == 1) input.PointerMove(pointerId, p);
    if (phase == 2) input.PointerUp(pointerId, p);
    if (phase == 3) input.PointerCancel(pointerId);
}

void LiveRecording::Press(Key key) {
    Each([&](Recorder& r) { r.Press(key); });
    engine_.GetInput().KeyDown(key);
}

void LiveRecording::App(const char* what) {
    Each([&](Recorder& r) { r.App(what); });
}

void LiveRecording::Tick(double seconds) {
    if (const auto now = clock_.Follow()) Each([&](Recorder& r) { r.Now(*now); });
    const double dt = PlayedFrameTime(seconds);
    // The frame sees touches in the picture's pixels; the front end sets its own size again
    // before it draws.
    engine_.MainCamera().SetScreenSize(kPictureWidth, kPictureHeight);
    // Announced before the tick so that Text, called from inside the frame, already counts it;
    // Frame then clears the mark and writes the frame for good.
    Each([&](Recorder& r) { r.FrameBegins(dt); });
    engine_.Tick(dt);
    Each([&](Recorder& r) { r.Frame(dt); });
}

std::string LiveRecording::PlayerId(const std::string& onlineId) {
    if (onlineId != playerId_) {
        playerId_ = onlineId;
        Each([&](Recorder& r) { r.Player(onlineId); });
    }
    return onlineId;
}

std::string LiveRecording::Text() const { return chain_ ? chain_->Text() : std::string(); }

}  // namespace mt
