// merge-trails in a phone's browser: the page's canvas, touches (and the mouse) as the finger,
// localStorage for the progress and the leaderboards, Web Audio for the sounds. A step of the
// game 60 times a second (with the display's frames while the picture changes, from a timer while
// it stands still), painted only where the picture changed; a hidden page pauses the game (which
// saves) and a shown one resumes it.
// Escape is the phone's back key; K and R (developer keys) act only with ?dev in the address.
// With ?leaderboard=URL the scores also go to that leaderboard server (the player's id, token
// and unsent scores wait in one localStorage entry) and the leaderboard screen shows everyone's;
// ?name=NAME is the name the player goes by there. ?paintcheck is for the page's test (see
// MakePictures).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bootstrap/game.h"
#include "bootstrap/online_player.h"
#include "engine/engine.h"
#include "frontends/web/canvas_painter.h"
#include "frontends/web/local_storage.h"
#include "frontends/web/web_app_host.h"
#include "frontends/web/web_clock.h"
#include "frontends/web/web_fetch_transport.h"
#include "frontends/web/web_sound_pool.h"
#include "game/shipped_documents.h"
#include "platform/local_leaderboard_service.h"
#include "platform/online_leaderboard_service.h"
#include "platform/seeded_random.h"
#include "platform/storage_pref_store.h"
#include "platform/storage_score_book.h"
#include "platform/storage_string_store.h"
#include "render/repaint.h"
#include "render/scene_renderer.h"
#include "replay/live_recording.h"
#include "rewards/leaderboard_screen.h"

extern "C" {
void mt_web_start();
void mt_web_loop();
int mt_web_size();
int mt_web_take_stale();
float mt_web_css_scale();
void mt_web_frame_done(double startMs);
int mt_web_is_dev();
void mt_web_log(const char* line);
char* mt_web_query(const char* name);
}

namespace {

// The page's keys, as web_library.js numbers them.
constexpr std::array<mt::Key, 4> kKeys = {mt::Key::K, mt::Key::R, mt::Key::G, mt::Key::Escape};

void LogLine(const std::string& line) { mt_web_log(line.c_str()); }

// A value of the page's address.
std::optional<std::string> Query(const char* name) {
    char* value = mt_web_query(name);
    if (!value) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

class WebApp {
public:
    WebApp()
        : prefs_(storage_, "mt.progress", LogLine),
          scores_(storage_, "mt.lb.", LogLine),
          leaderboard_(scores_, clock_),
          online_(MakeOnline()),
          engine_(mt::Services{prefs_, sound_, online_ ? static_cast<mt::LeaderboardService&>(*online_) : leaderboard_,
                               app_, gameClock_, random_}),
          painter_(0, 1, 1, nullptr, MakePictures()) {
        const auto launchSeed = static_cast<std::uint32_t>(clock_.NowUtcMillis());
        random_.Seed(launchSeed);
        engine_.Log().SetEcho(LogLine);
        StartRecording(launchSeed);
        mt::GameOptions options;
        options.levelDocument = std::string(mt::ShippedLevelDocument());
        options.dailyDocument = std::string(mt::ShippedDailyDocument());
        options.onlinePlayerId = [this] {
            return recording_.PlayerId(strings_ ? mt::StoredOnlinePlayerId(*strings_, serverUrl_) : std::string());
        };
        game_.emplace(engine_, options);
        recording_.Watch(*game_);
    }

    // One step of the game at page time `nowMs`; true when it painted.
    bool Frame(double nowMs) {
        const double start = emscripten_get_now();
        // A long stall (a background tab, a slow phone) counts as one slow frame.
        const double dt = lastMs_ ? std::clamp((nowMs - *lastMs_) / 1000.0, 0.0, 0.1) : 1.0 / 60.0;
        lastMs_ = nowMs;
        recording_.Tick(dt);
        if (online_) online_->Tick();
        engine_.Log().Take();  // already echoed to the console
        if (app_.TakeQuitRequest()) {
            // Quitting saves; the page itself stays.
            recording_.App("quit");
            game_->OnQuit();
            prefs_.Commit();
            SaveRecording();
        } else if (++framesSinceSaved_ >= 60) {
            SaveRecording();
        }
        const bool painted = Draw();
        mt_web_frame_done(start);
        return painted;
    }

    void Pointer(int kind, int id, float x, float y) { recording_.Pointer(kind, id, {x, y}); }

    void KeyDown(int code) {
        if (code < 0 || code >= static_cast<int>(kKeys.size())) return;
        const mt::Key key = kKeys[static_cast<std::size_t>(code)];
        if ((key == mt::Key::K || key == mt::Key::R) && !isDev_) return;
        recording_.Press(key);
    }

    void Visibility(bool isVisible) {
        if (!isVisible && !isPaused_) {
            isPaused_ = true;
            recording_.App("pause");
            game_->OnPause();
            prefs_.Commit();
            SaveRecording();
        } else if (isVisible && isPaused_) {
            isPaused_ = false;
            recording_.App("resume");
            game_->OnResume();
            lastMs_.reset();  // no catching up on the time away
        }
    }

    void SetDev(bool isDev) { isDev_ = isDev; }

    // What the page's test surface reads: the screen, level and score, the play button, the
    // board's cells, the daily challenge's miniature and the daily leaderboard icon, in CSS
    // pixels.
    const double* State() {
        state_.clear();
        const mt::GameSnapshot g = game_->Snapshot();
        const mt::Camera& camera = engine_.MainCamera();
        const double css = mt_web_css_scale();
        auto push = [&](const mt::WorldBox& box) {
            const mt::Vec2 a = camera.WorldToScreen({box.left, box.top});
            const mt::Vec2 b = camera.WorldToScreen({box.right, box.bottom});
            const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
            state_.push_back(left * css);
            state_.push_back(top * css);
            state_.push_back(std::fabs(b.x - a.x) * css);
            state_.push_back(std::fabs(b.y - a.y) * css);
        };
        state_.push_back(static_cast<double>(static_cast<int>(g.gameScreen)));
        state_.push_back(g.transitioning ? 1 : 0);
        state_.push_back(g.levelNumber);
        state_.push_back(static_cast<double>(g.scores));
        push(g.playButton);
        state_.push_back(static_cast<double>(g.board.size()));
        for (const auto& cell : g.board) {
            push(cell.box);
            state_.push_back(cell.number);
        }
        push(g.dailyChallengeButton);
        push(g.dailyLeaderboardButton);
        return state_.data();
    }

    // The leaderboard screen for the page's test surface, as lines: "1" when it is open (else
    // "0"), the title, the line under it, then a line per row shown: rank, name and score apart
    // by tabs (no name the server keeps holds a control character).
    const char* LeaderboardText() {
        const mt::GameSnapshot::Leaderboard board = game_->Snapshot().leaderboard;
        leaderboardText_ = std::string(board.isOpen ? "1" : "0") + "\n" + board.title + "\n" + board.source + "\n";
        for (const auto& row : board.rows) leaderboardText_ += row.rank + "\t" + row.name + "\t" + row.score + "\n";
        return leaderboardText_.c_str();
    }

private:
    // The current daily attempt's recording, kept in the page's storage under mt.recording: it
    // goes on across reloads and starts again with the launch in which a new daily attempt begins.
    static constexpr const char* kRecordingKey = "mt.recording";
    static constexpr std::size_t kRecordingCap = 512 * 1024;

    void StartRecording(std::uint32_t launchSeed) {
        std::string previous;
        if (auto entries = storage_.ReadAll(kRecordingKey)) {
            for (auto& [key, value] : *entries) {
                if (key == kRecordingKey) previous = std::move(value);
            }
        }
        recording_.Launch(prefs_, launchSeed, previous);
        // A daily score goes to the server with its attempt's recording.
        if (online_) online_->SetRecordingSource([this](std::string_view, long long) { return recording_.Text(); });
    }

    void SaveRecording() {
        framesSinceSaved_ = 0;
        std::string text = recording_.Text();
        // Past the cap the stored copy stays as it was: a longer run is not one to check.
        if (text.size() > kRecordingCap || text == savedRecording_) return;
        if (storage_.Write(kRecordingKey, text)) savedRecording_ = std::move(text);
    }

    // The kept pictures. With ?paintcheck in the address (the page's test) every picture is
    // kept from its first use, so a picture painted again always comes out the same and the
    // frames' canvas can be set beside the picture painted whole.
    static std::shared_ptr<mt::CanvasPictureCache> MakePictures() {
        mt::DrawCacheBudget budget = mt::kCanvasPictureBudget;
        if (Query("paintcheck")) budget.isKeptOnSecondUse = false;
        return std::make_shared<mt::CanvasPictureCache>(budget);
    }

    // The online leaderboards, when the address names a server: they wrap the device's own.
    std::unique_ptr<mt::OnlineLeaderboardService> MakeOnline() {
        const std::optional<std::string> url = Query("leaderboard");
        if (!url || url->empty()) return nullptr;
        serverUrl_ = *url;
        strings_.emplace(storage_, "mt.online", LogLine);
        mt::OnlineLeaderboardOptions online;
        online.serverUrl = *url;
        if (auto name = Query("name"); name && !name->empty()) online.playerName = *name;
        online.boardName = [this](const std::string& id) {
            return game_ ? mt::OnlineBoardName(game_->Main(), id) : std::string{};
        };
        online.log = LogLine;
        return std::make_unique<mt::OnlineLeaderboardService>(leaderboard_, *strings_, transport_, clock_,
                                                             std::move(online));
    }

    bool Draw() {
        const int packed = mt_web_size();
        const int w = std::max(1, packed >> 16), h = std::max(1, packed & 0xFFFF);
        engine_.MainCamera().SetScreenSize(w, h);
        if (mt_web_take_stale()) repainter_.Invalidate();
        // An unchanged picture is left on the canvas as it is: nothing drawn, nothing committed.
        // A changed one is painted only in the boxes where it changed, the rest left as it is.
        if (!repainter_.Prepare(engine_, painter_, w, h)) return false;
        painter_.BeginFrame(w, h);
        repainter_.Paint(engine_, painter_);
        return true;
    }

public:
    // The drawing moves to another player of the paint calls (the page's own to its worker's):
    // the pictures kept on the old one's canvases are forgotten and the next frame is painted
    // whole.
    void HandOverPainting() {
        painter_.HandOver();
        repainter_.Invalidate();
    }

    // The picture as it stands painted whole, for the page's test to set beside what the frames
    // left on the canvas.
    void PaintWhole() {
        const int packed = mt_web_size();
        const int w = std::max(1, packed >> 16), h = std::max(1, packed & 0xFFFF);
        painter_.BeginFrame(w, h);
        mt::RenderScene(engine_, painter_, w, h);
    }

private:
    mt::LocalStorage storage_;
    mt::StoragePrefStore prefs_;
    mt::StorageScoreBook scores_;
    mt::WebSoundPool sound_;
    mt::WebClock clock_;
    // The game's clock: game time that follows the page's clock (what a recording can replay).
    mt::FollowingClock gameClock_{clock_};
    mt::LocalLeaderboardService leaderboard_;
    std::optional<mt::StorageStringStore> strings_;
    std::string serverUrl_;  // the leaderboard server's address, when there is one
    mt::WebFetchTransport transport_;
    std::unique_ptr<mt::OnlineLeaderboardService> online_;
    mt::WebAppHost app_;
    mt::SeededRandom random_;
    mt::Engine engine_;
    mt::LiveRecording recording_{engine_, gameClock_,
                                 mt::DocumentsHash(mt::ShippedLevelDocument(), mt::ShippedDailyDocument()),
                                 mt::LiveRecording::Keep::TheDailyAttempt};
    std::string savedRecording_;
    int framesSinceSaved_ = 0;
    std::optional<mt::Game> game_;
    mt::CanvasPainter painter_;
    mt::Repainter repainter_;
    std::optional<double> lastMs_;
    std::vector<double> state_;
    std::string leaderboardText_;
    bool isPaused_ = false;
    bool isDev_ = false;
};

WebApp* app = nullptr;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int mt_web_frame(double nowMs) { return app && app->Frame(nowMs) ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void mt_web_pointer(int kind, int id, float x, float y) {
    if (app) app->Pointer(kind, id, x, y);
}

EMSCRIPTEN_KEEPALIVE void mt_web_key(int code) {
    if (app) app->KeyDown(code);
}

EMSCRIPTEN_KEEPALIVE void mt_web_visibility(int isVisible) {
    if (app) app->Visibility(isVisible != 0);
}

// [screen, transitioning, level, score, play button x, y, w, h, cell count, then x, y, w, h,
// number for each cell, then x, y, w, h of the daily miniature and of the daily leaderboard icon]
EMSCRIPTEN_KEEPALIVE const double* mt_web_state() { return app ? app->State() : nullptr; }

EMSCRIPTEN_KEEPALIVE const char* mt_web_leaderboard() { return app ? app->LeaderboardText() : ""; }

EMSCRIPTEN_KEEPALIVE void mt_web_hand_over_painting() {
    if (app) app->HandOverPainting();
}

EMSCRIPTEN_KEEPALIVE void mt_web_paint_whole() {
    if (app) app->PaintWhole();
}

}  // extern "C"

int main() {
    mt_web_start();
    app = new WebApp();  // lives as long as the page
    app->SetDev(mt_web_is_dev() != 0);
    mt_web_loop();
    return 0;
}
