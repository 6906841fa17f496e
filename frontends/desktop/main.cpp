// merge-trails: the game in a desktop window.
//   merge-trails [--fullscreen] [--prefs FILE] [--dev] [--log FILE] [--screenshot FILE.png --frames N]
//                [--quit-after SECONDS] [--leaderboard URL [--name NAME]] [--record FILE]
// The left mouse button is the finger; Escape is the phone's back key; K and R (developer keys)
// act only with --dev, which also prints the game's log (--log FILE keeps it in a file instead).
// Progress and the leaderboards are saved to $XDG_DATA_HOME/merge-trails/prefs.sqlite3. With
// --leaderboard the scores also go to that leaderboard server (the player's id, token and unsent
// scores wait in the same file) and the leaderboard screen shows everyone's; --name sets the
// name the player goes by there. --record FILE records the run into FILE (a recording of this
// build already there gets this run as a segment more: one chain across relaunches).
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/engine.h"
#include "platform/http_worker_transport.h"
#include "frontends/desktop/sdl_app_host.h"
#include "frontends/desktop/sdl_sound_pool.h"
#include "bootstrap/game.h"
#include "bootstrap/online_player.h"
#include "game/shipped_documents.h"
#include "game/main_script.h"
#include "platform/local_leaderboard_service.h"
#include "platform/online_leaderboard_service.h"
#include "platform/seeded_random.h"
#include "platform/sqlite_pref_store.h"
#include "platform/sqlite_score_book.h"
#include "platform/sqlite_string_store.h"
#include "platform/system_clock.h"
#include "render/cairo/cairo_painter.h"
#include "render/repaint.h"
#include "render/scene_renderer.h"
#include "replay/live_recording.h"
#include "rewards/leaderboard_screen.h"

namespace {

struct Options {
    bool isFullscreen = false;
    bool isDev = false;
    std::optional<std::string> prefsFile;
    std::optional<std::string> logFile;
    std::optional<std::string> screenshot;
    int screenshotFrames = 90;
    std::optional<double> quitAfter;
    std::optional<std::string> leaderboardUrl;
    std::optional<std::string> playerName;
    std::optional<std::string> recordFile;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: merge-trails [--fullscreen] [--prefs FILE] [--dev] [--log FILE]\n"
                 "                    [--screenshot FILE.png [--frames N]] [--quit-after SECONDS]\n"
                 "                    [--leaderboard URL [--name NAME]] [--record FILE]\n");
    return 2;
}

// mkdir -p for the save folder.
bool MakeFolders(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

std::string DefaultPrefsFile() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    const std::string folder = base + "/merge-trails";
    if (!MakeFolders(folder)) std::fprintf(stderr, "merge-trails: cannot create %s\n", folder.c_str());
    return folder + "/prefs.sqlite3";
}

class DesktopApp {
public:
    explicit DesktopApp(const Options& options)
        : options_(options),
          saveFile_(options.prefsFile ? *options.prefsFile : DefaultPrefsFile()),
          prefs_(saveFile_, LogLine),
          // The leaderboards keep a table of their own in the same file.
          scores_(saveFile_, LogLine),
          sound_(MT_SOUNDS_DIR),
          leaderboard_(scores_, clock_),
          online_(MakeOnline()),
          engine_(mt::Services{prefs_, sound_, online_ ? static_cast<mt::LeaderboardService&>(*online_) : leaderboard_,
                               app_, gameClock_, random_}) {
        const auto launchSeed = static_cast<std::uint32_t>(clock_.NowUtcMillis());
        random_.Seed(launchSeed);
        if (options.recordFile) {
            recording_.emplace(engine_, gameClock_,
                               mt::DocumentsHash(mt::ShippedLevelDocument(), mt::ShippedDailyDocument()),
                               mt::LiveRecording::Keep::Everything);
            std::ifstream previous(*options.recordFile, std::ios::binary);
            std::ostringstream text;
            if (previous) text << previous.rdbuf();
            recording_->Launch(prefs_, launchSeed, text.str());
        } else if (online_) {
            // Online, a daily score goes to the server with its attempt's recording: the current
            // daily attempt's is kept beside the progress, across relaunches.
            recording_.emplace(engine_, gameClock_,
                               mt::DocumentsHash(mt::ShippedLevelDocument(), mt::ShippedDailyDocument()),
                               mt::LiveRecording::Keep::TheDailyAttempt);
            recording_->Launch(prefs_, launchSeed, strings_->Get(kRecordingKey).value_or(std::string()));
        }
        if (online_ && recording_) {
            online_->SetRecordingSource([this](std::string_view, long long) { return recording_->Text(); });
        }
        // The game's developer log goes to the terminal only with --dev, else to --log's file.
        if (options.isDev) {
            engine_.Log().SetEcho([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        } else if (options.logFile) {
            logFile_.reset(std::fopen(options.logFile->c_str(), "a"));
            if (!logFile_) std::fprintf(stderr, "merge-trails: cannot write %s\n", options.logFile->c_str());
        }
        if (logFile_) {
            engine_.Log().SetEcho([file = logFile_.get()](const std::string& line) {
                std::fprintf(file, "%s\n", line.c_str());
                std::fflush(file);
            });
        }
    }

    ~DesktopApp() {
        if (window_) SDL_DestroyWindow(window_);
    }

    bool Open() {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.isFullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Merge Trails", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   540, 960, flags);
        if (!window_) return Fail("window");
        // The picture is painted on the CPU and copied into the window's own surface: no GPU
        // driver is loaded (on a machine without one, a software GL stack alone costs ~100 MB).
        if (!SDL_GetWindowSurface(window_)) return Fail("window surface");
        SDL_SetWindowMinimumSize(window_, 270, 480);
        mt::GameOptions gameOptions;
        gameOptions.levelDocument = std::string(mt::ShippedLevelDocument());
        gameOptions.dailyDocument = std::string(mt::ShippedDailyDocument());
        gameOptions.onlinePlayerId = [this] {
            const std::string id = strings_ && options_.leaderboardUrl
                                       ? mt::StoredOnlinePlayerId(*strings_, *options_.leaderboardUrl)
                                       : std::string();
            return recording_ ? recording_->PlayerId(id) : id;
        };
        game_.emplace(engine_, gameOptions);
        if (recording_) recording_->Watch(*game_);
        return true;
    }

    int Run() {
        auto last = std::chrono::steady_clock::now();
        const auto startTime = last;
        int frames = 0;
        while (!isDone_) {
            PollEvents();
            if (isDone_) break;
            const auto now = std::chrono::steady_clock::now();
            // A long stall (a dragged window, a breakpoint) counts as one slow frame.
            const double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
            last = now;
            if (recording_) {
                recording_->Tick(dt);
                // The daily attempt's recording is kept every few seconds, as a kill loses the rest.
                if (!options_.recordFile && ++framesSinceSaved_ >= 300) SaveRecording();
            } else {
                engine_.Tick(dt);
            }
            // The leaderboard server's answers, from the worker thread.
            if (online_) online_->Tick();
            if (app_.IsQuitRequested()) Quit();
            Draw();
            ++frames;
            if (options_.screenshot && frames == options_.screenshotFrames) {
                SaveScreenshot(*options_.screenshot);
                Quit();
            }
            if (options_.quitAfter &&
                std::chrono::duration<double>(now - startTime).count() >= *options_.quitAfter) {
                Quit();
            }
            Pace(now);
        }
        return 0;
    }

private:
    // The online leaderboards, when a server is given: they wrap the device's own.
    std::unique_ptr<mt::OnlineLeaderboardService> MakeOnline() {
        if (!options_.leaderboardUrl) return nullptr;
        strings_.emplace(saveFile_, LogLine);
        transport_.emplace();
        mt::OnlineLeaderboardOptions online;
        online.serverUrl = *options_.leaderboardUrl;
        online.playerName = options_.playerName;
        online.boardName = [this](const std::string& id) {
            return game_ ? mt::OnlineBoardName(game_->Main(), id) : std::string{};
        };
        online.log = LogLine;
        return std::make_unique<mt::OnlineLeaderboardService>(leaderboard_, *strings_, *transport_, clock_,
                                                             std::move(online));
    }

    // What the save file's store and leaderboards have to say.
    static void LogLine(const std::string& line) {
        std::fprintf(stderr, "merge-trails: %s\n", line.c_str());
    }

    bool Fail(const char* what) {
        std::fprintf(stderr, "merge-trails: cannot create the %s: %s\n", what, SDL_GetError());
        return false;
    }

    // Saves (the game's quit handling) and leaves the loop.
    void Quit() {
        if (isDone_) return;
        if (recording_ && game_) recording_->App("quit");
        if (game_) game_->OnQuit();
        prefs_.Commit();
        SaveRecording();
        isDone_ = true;
    }

    void Pause() {
        if (isPaused_ || !game_) return;
        isPaused_ = true;
        if (recording_) recording_->App("pause");
        game_->OnPause();
        prefs_.Commit();
        SaveRecording();
    }

    void Resume() {
        if (!isPaused_ || !game_) return;
        isPaused_ = false;
        if (recording_) recording_->App("resume");
        game_->OnResume();
    }

    void SaveRecording() {
        framesSinceSaved_ = 0;
        if (!recording_) return;
        if (!options_.recordFile) {
            // The daily attempt's recording, beside the progress; past the cap the stored copy
            // stays as it was (a longer run is not one to check).
            std::string text = recording_->Text();
            if (!strings_ || text.size() > kRecordingCap || text == savedRecording_) return;
            strings_->Set(kRecordingKey, text);
            savedRecording_ = std::move(text);
            return;
        }
        std::ofstream file(*options_.recordFile, std::ios::binary | std::ios::trunc);
        file << recording_->Text();
        if (!file) std::fprintf(stderr, "merge-trails: cannot write %s\n", options_.recordFile->c_str());
    }

    // What arrives goes to the game through the recording when there is one.
    void Pointer(int phase, int id, mt::Vec2 p) {
        if (recording_) {
            recording_->Pointer(phase, id, p);
            return;
        }
        mt::Input& input = engine_.GetInput();
        if (phase == 0) input.PointerDown(id, p);
        if (phase == 1) input.PointerMove(id, p);
        if (phase == 2) input.PointerUp(id, p);
    }
    void Press(mt::Key key) {
        if (recording_) {
            recording_->Press(key);
        } else {
            engine_.GetInput().KeyDown(key);
        }
    }

    // The window's size in pixels (larger than its size in points on HiDPI screens).
    void PixelSize(int& w, int& h) const {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        w = surface ? surface->w : 1;
        h = surface ? surface->h : 1;
    }

    // Window coordinates to the drawable's pixels (they differ on HiDPI screens).
    mt::Vec2 ToPixels(float x, float y) const {
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        PixelSize(pw, ph);
        return {x * static_cast<float>(pw) / static_cast<float>(std::max(1, ww)),
                y * static_cast<float>(ph) / static_cast<float>(std::max(1, wh))};
    }

    void PollEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    Quit();
                    return;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) isExposed_ = true;
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) repainter_.Invalidate();
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        Pause();
                    } else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                               e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        Resume();
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                        Pointer(0, 0, ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID) {
                        Pointer(1, 0, ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                        Pointer(2, 0, ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    int pw = 1, ph = 1;
                    PixelSize(pw, ph);
                    const mt::Vec2 p{e.tfinger.x * static_cast<float>(pw), e.tfinger.y * static_cast<float>(ph)};
                    // Finger ids are large numbers; the engine follows the first finger down.
                    const int id = static_cast<int>(e.tfinger.fingerId & 0x3fffffff) + 1;
                    if (e.type == SDL_FINGERDOWN) Pointer(0, id, p);
                    if (e.type == SDL_FINGERMOTION) Pointer(1, id, p);
                    if (e.type == SDL_FINGERUP) Pointer(2, id, p);
                    break;
                }
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    switch (e.key.keysym.sym) {
                        case SDLK_ESCAPE:
                        case SDLK_AC_BACK:
                            Press(mt::Key::Escape);
                            break;
                        case SDLK_g:
                            Press(mt::Key::G);
                            break;
                        case SDLK_k:
                            if (options_.isDev) Press(mt::Key::K);
                            break;
                        case SDLK_r:
                            if (options_.isDev) Press(mt::Key::R);
                            break;
                        default:
                            break;
                    }
                    break;
                default:
                    break;
            }
        }
    }

    void Draw() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);  // new after a resize
        if (!surface) return;
        const int w = std::max(1, surface->w), h = std::max(1, surface->h);
        engine_.MainCamera().SetScreenSize(w, h);
        if (!canvas_) {
            canvas_.emplace(w, h);
        } else if (canvas_->Width() != w || canvas_->Height() != h) {
            canvas_->Resize(w, h);
        }
        // An unchanged picture is neither painted nor copied; the window keeps what it shows
        // (it is shown afresh when uncovered, and a new surface after a resize is painted).
        // A picture changed in a few boxes is painted, copied and shown in those boxes only.
        if (surface != shownSurface_) repainter_.Invalidate();
        const bool isChanged = repainter_.Render(engine_, canvas_->GetPainter(), w, h);
        if (!isChanged && !isExposed_) return;
        const bool isWhole = isExposed_ || repainter_.IsWhole();
        isExposed_ = false;
        shownSurface_ = surface;
        std::vector<SDL_Rect> rects;
        if (isWhole) {
            rects.push_back(SDL_Rect{0, 0, w, h});
        } else {
            for (const mt::PixelBox& b : repainter_.Boxes()) {
                rects.push_back(SDL_Rect{b.left, b.top, b.right - b.left, b.bottom - b.top});
            }
        }
        const unsigned char* pixels = canvas_->Pixels();
        const int bytes = SDL_BYTESPERPIXEL(surface->format->format);
        SDL_LockSurface(surface);
        for (const SDL_Rect& r : rects) {
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                              pixels + static_cast<std::ptrdiff_t>(r.y) * canvas_->Stride() + r.x * 4,
                              canvas_->Stride(), surface->format->format,
                              static_cast<unsigned char*>(surface->pixels) +
                                  static_cast<std::ptrdiff_t>(r.y) * surface->pitch + r.x * bytes,
                              surface->pitch);
        }
        SDL_UnlockSurface(surface);
        if (isWhole) {
            SDL_UpdateWindowSurface(window_);
        } else {
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        }
    }

    // What the window shows, read back from its surface.
    void SaveScreenshot(const std::string& path) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        mt::CairoCanvas shot(surface->w, surface->h);
        SDL_LockSurface(surface);
        const int failed = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                             surface->pitch, SDL_PIXELFORMAT_ARGB8888, shot.MutablePixels(),
                                             shot.Stride());
        SDL_UnlockSurface(surface);
        if (failed != 0) {
            std::fprintf(stderr, "merge-trails: cannot read the window (%s)\n", SDL_GetError());
            return;
        }
        shot.MarkDirty();
        if (!shot.WritePng(path)) std::fprintf(stderr, "merge-trails: cannot write %s\n", path.c_str());
    }

    void Pace(std::chrono::steady_clock::time_point frameStart) {
        const double budget = 1.0 / app_.TargetFrameRate();
        const double used = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
        if (used < budget) SDL_Delay(static_cast<Uint32>((budget - used) * 1000.0));
    }

    Options options_;
    std::string saveFile_;
    mt::SqlitePrefStore prefs_;
    mt::SqliteScoreBook scores_;
    mt::SdlSoundPool sound_;
    mt::SystemClock clock_;
    // The game's clock: game time that follows the wall clock (what a recording can replay).
    mt::FollowingClock gameClock_{clock_};
    mt::LocalLeaderboardService leaderboard_;
    std::optional<mt::SqliteStringStore> strings_;
    std::optional<mt::HttpWorkerTransport> transport_;
    std::unique_ptr<mt::OnlineLeaderboardService> online_;
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, CloseFile> logFile_;  // before the engine that writes to it
    mt::SdlAppHost app_;
    mt::SeededRandom random_;
    mt::Engine engine_;
    std::optional<mt::LiveRecording> recording_;  // before the game, whose attempts it follows
    static constexpr const char* kRecordingKey = "recording";
    static constexpr std::size_t kRecordingCap = 512u << 10;
    std::string savedRecording_;
    int framesSinceSaved_ = 0;
    std::optional<mt::Game> game_;
    std::optional<mt::CairoCanvas> canvas_;
    mt::Repainter repainter_;
    SDL_Surface* shownSurface_ = nullptr;  // the surface the last picture was copied into
    bool isExposed_ = false;               // the window asks to be shown again
    SDL_Window* window_ = nullptr;
    bool isDone_ = false;
    bool isPaused_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--fullscreen") {
            options.isFullscreen = true;
        } else if (arg == "--dev") {
            options.isDev = true;
        } else if (arg == "--log") {
            const char* v = value();
            if (!v) return Usage();
            options.logFile = v;
        } else if (arg == "--prefs") {
            const char* v = value();
            if (!v) return Usage();
            options.prefsFile = v;
        } else if (arg == "--screenshot") {
            const char* v = value();
            if (!v) return Usage();
            options.screenshot = v;
        } else if (arg == "--frames") {
            const char* v = value();
            if (!v || std::atoi(v) < 1) return Usage();
            options.screenshotFrames = std::atoi(v);
        } else if (arg == "--quit-after") {
            const char* v = value();
            if (!v || std::atof(v) <= 0) return Usage();
            options.quitAfter = std::atof(v);
        } else if (arg == "--leaderboard") {
            const char* v = value();
            if (!v || mt::OnlineLeaderboardService::OriginOf(v).empty()) return Usage();
            options.leaderboardUrl = v;
        } else if (arg == "--name") {
            const char* v = value();
            if (!v || !*v) return Usage();
            options.playerName = v;
        } else if (arg == "--record") {
            const char* v = value();
            if (!v || !*v) return Usage();
            options.recordFile = v;
        } else {
            return Usage();
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "merge-trails: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int status = 1;
    {
        DesktopApp app(options);
        if (app.Open()) status = app.Run();
    }
    SDL_Quit();
    return status;
}
