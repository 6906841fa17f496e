#include "frontends/headless/simulator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/http_worker_transport.h"
#include "engine/view_transform.h"
#include "game/block_script.h"
#include "bootstrap/game.h"
#include "bootstrap/online_player.h"
#include "game/level_document.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "platform/manual_clock.h"
#include "platform/memory_pref_store.h"
#include "platform/online_leaderboard_service.h"
#include "platform/recording_leaderboard_service.h"
#include "platform/recording_sound_pool.h"
#include "platform/scripted_app_host.h"
#include "platform/seeded_random.h"
#include "platform/sqlite_pref_store.h"
#include "platform/sqlite_string_store.h"
#include "platform/system_clock.h"
#include "platform/utc_time.h"
#include "progress/daily_challenge.h"
#include "render/cairo/cairo_painter.h"
#include "render/scene_renderer.h"
#include "rewards/leaderboard_screen.h"
#include "progress/attempts.h"
#include "replay/recorder.h"
#include "replay/script_numbers.h"
#include "replay/state_line.h"

namespace mt {

namespace {

constexpr double kFrame = 1.0 / 60.0;
using Json = nlohmann::ordered_json;

// A script line that cannot be carried out.
struct BadLine {
    std::string reason;
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

long long ParseWhole(const std::string& text, const char* what) {
    const std::optional<long long> value = ScriptWhole(text);
    if (!value) throw BadLine{std::string(what) + " \"" + text + "\" is not a whole number"};
    return *value;
}

double ParseSeconds(const std::string& text) {
    const std::optional<double> value = ScriptDecimal(text);
    if (!value || !(*value >= 0) || *value > 1e6) throw BadLine{"\"" + text + "\" is not a number of seconds"};
    return *value;
}

// A world coordinate (the camera shows 11.25 x 20 units around the origin).
float ParseCoordinate(const std::string& text) {
    const std::optional<double> value = ScriptDecimal(text);
    if (!value || !(std::fabs(*value) <= 1000)) throw BadLine{"\"" + text + "\" is not a world coordinate"};
    return static_cast<float>(*value);
}

void ExpectArgs(const std::vector<std::string>& w, std::size_t count) {
    if (w.size() != count + 1) {
        throw BadLine{w[0] + " takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s")};
    }
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One line of JSON; bytes that are not UTF-8 (a key a script stored, a level designer's text)
// come out as U+FFFD instead of ending the run.
template <class J>
std::string DumpLine(const J& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Key ParseKey(const std::string& name) {
    static const std::pair<const char*, Key> keys[] = {
        {"K", Key::K}, {"R", Key::R}, {"G", Key::G}, {"Escape", Key::Escape}};
    auto it = std::find_if(std::begin(keys), std::end(keys), [&](const auto& k) { return name == k.first; });
    if (it == std::end(keys)) throw BadLine{"unknown key " + name + " (K, R, G or Escape)"};
    return it->second;
}

// Round half to even, as the game compares target codes.
long long RoundHalfEven(double v) { return static_cast<long long>(std::nearbyint(v)); }

}  // namespace

struct Simulator::Impl {
    SimulatorOptions options;
    // The store's own reports while no engine is there to take them (before the first one is
    // built, during a relaunch, and at exit). Declared before the store: it outlives it.
    std::vector<std::string> storeLog;
    std::unique_ptr<PrefStore> prefs;
    RecordingSoundPool sound;
    RecordingLeaderboardService leaderboard;
    ScriptedAppHost app;
    ManualClock clock;
    // With a leaderboard server: the player's id, token and unsent scores (in the --prefs file,
    // or in memory, where they outlive a relaunch as a file would), HTTP, and the service that
    // wraps the recording one. The token and id never reach `prefs`, the log or a picture.
    std::unique_ptr<StringStore> strings;
    std::unique_ptr<HttpWorkerTransport> transport;
    std::unique_ptr<OnlineLeaderboardService> online;
    SeededRandom random;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Game> game;
    std::string levelDoc{ShippedLevelDocument()};
    std::string dailyDoc{ShippedDailyDocument()};
    bool isTouchDown = false;
    Vec2 touchWorld;
    // The seed the random source last had (`seed`; mt19937's own before any), and the recording
    // under way with the file it goes to.
    std::uint32_t lastSeed = std::mt19937::default_seed;
    std::unique_ptr<Recorder> recorder;
    // Online, the current daily attempt's recording from the first start on, which a daily score
    // takes to the server; gone when the script stores values after the start (no replay could
    // follow it).
    std::unique_ptr<Recorder> dailyRecorder;
    template <class F>
    void Recorders(F&& f) {
        if (recorder) f(*recorder);
        if (dailyRecorder) f(*dailyRecorder);
    }
    std::string recordFile;
    std::string recordedPlayerId;  // the online id the game was last told
    std::optional<std::string> scriptedPlayerId;  // `player ID`: the online id, as a recording tells it
    std::function<void()> frameObserver;
    std::function<void(const std::string&)> logObserver;

    explicit Impl(SimulatorOptions o) : options(std::move(o)) {
        clock.SetUtcMillis(SystemClock().NowUtcMillis());
        // The recorded reports also fill the game's leaderboard screen, stamped with game time.
        leaderboard.SetClock(&clock);
        OpenStore();
        app.SetEditor(options.isEditor);
        BuildEngine();
    }

    ~Impl() {
        // The game and the engine go first; the store's last words (a file store reports writes
        // it could not make) then have no engine to go to, so they go to standard error.
        game.reset();
        engine.reset();
        online.reset();
        transport.reset();
        strings.reset();
        prefs.reset();
        for (const auto& line : storeLog) std::cerr << line << "\n";
    }

    void OpenStore() {
        if (options.prefsFile) {
            prefs = std::make_unique<SqlitePrefStore>(
                *options.prefsFile, [this](const std::string& line) { Log(line); });
        } else {
            prefs = std::make_unique<MemoryPrefStore>();
        }
    }

    void BuildOnline() {
        if (!options.leaderboardUrl) return;
        if (!strings) {
            if (options.prefsFile) {
                strings = std::make_unique<SqliteStringStore>(*options.prefsFile,
                                                              [this](const std::string& line) { Log(line); });
            } else {
                strings = std::make_unique<MemoryStringStore>();
            }
        }
        if (!transport) transport = std::make_unique<HttpWorkerTransport>();
        OnlineLeaderboardOptions o;
        o.serverUrl = *options.leaderboardUrl;
        o.playerName = options.playerName;
        o.boardName = [this](const std::string& id) {
            return game ? OnlineBoardName(game->Main(), id) : std::string{};
        };
        o.log = [this](const std::string& line) { Log(line); };
        online = std::make_unique<OnlineLeaderboardService>(leaderboard, *strings, *transport, clock, std::move(o));
        online->SetRecordingSource([this](std::string_view, long long) {
            return dailyRecorder ? dailyRecorder->Text() : std::string();
        });
    }

    LeaderboardService& Leaderboard() {
        if (online) return *online;
        return leaderboard;
    }

    // Hands the server's answers over until every request has one (at most `seconds` of real
    // time); the game's time stands still meanwhile.
    void WaitForServer(double seconds) {
        if (!online) return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            online->Tick();
            if (transport->Outstanding() == 0 || std::chrono::steady_clock::now() >= end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void BuildEngine() {
        // A relaunch is a new process: a new service, reading what the store kept.
        online.reset();
        BuildOnline();
        engine = std::make_unique<Engine>(Services{*prefs, sound, Leaderboard(), app, clock, random});
        if (logObserver) engine->Log().SetEcho(logObserver);
        for (const auto& line : storeLog) engine->Log().Write(line);
        storeLog.clear();
    }

    void StartGame() {
        GameOptions gameOptions;
        gameOptions.levelDocument = levelDoc;
        gameOptions.dailyDocument = dailyDoc;
        gameOptions.onlinePlayerId = [this] {
            std::string id = scriptedPlayerId        ? *scriptedPlayerId
                             : strings && options.leaderboardUrl ? StoredOnlinePlayerId(*strings, *options.leaderboardUrl)
                                                                 : std::string();
            if (id != recordedPlayerId) Recorders([&](Recorder& r) { r.Player(id); });
            recordedPlayerId = id;
            return id;
        };
        game = std::make_unique<Game>(*engine, gameOptions);
        // Every recording under way names the game's attempts as they begin and come into play.
        game->GetAttempts().onAttempt = [this](Attempts::Board board, const AttemptState& a, Attempts::Event) {
            const bool isInPlay = IsAttemptInPlay(*game, board);
            Recorders([&](Recorder& r) { r.Attempt(board, a, isInPlay); });
        };
    }

    // Everything the game receives goes through here, so a recording takes it down as it goes.
    void Pointer(const char* phase, int id, Vec2 picture) {
        Input& input = engine->GetInput();
        Recorders([&](Recorder& r) { r.Pointer(phase, picture, id); });
        const std::string_view p = phase;
        if (p == "down") input.PointerDown(id, picture);
        if (p == "move") input.PointerMove(id, picture);
        if (p == "up") input.PointerUp(id, picture);
        if (p == "cancel") input.PointerCancel(id);
    }
    void Press(Key key) {
        Recorders([&](Recorder& r) { r.Press(key); });
        engine->GetInput().KeyDown(key);
    }
    void App(const char* what) {
        Recorders([&](Recorder& r) { r.App(what); });
        const std::string_view w = what;
        if (w == "pause") game->OnPause();
        if (w == "resume") game->OnResume();
        if (w == "quit") game->OnQuit();
    }
    void Tick(double dt) {
        Recorders([&](Recorder& r) { r.FrameBegins(dt); });
        engine->Tick(dt);
        Recorders([&](Recorder& r) { r.Frame(dt); });
        if (online) online->Tick();
        if (frameObserver) frameObserver();
    }

    // The process dies as a kill would and the app starts again: no pause or quit handling runs,
    // a file store loses what it had not committed, the clock and the random source go on.
    void Relaunch() {
        game.reset();
        engine.reset();
        if (options.prefsFile) {
            static_cast<SqlitePrefStore&>(*prefs).DiscardPendingWrites();
            prefs.reset();
            OpenStore();
        }
        isTouchDown = false;
        Recorders([&](Recorder& r) { r.Launch(std::nullopt, std::nullopt, {}); });
        BuildEngine();
        StartGame();
    }

    void Log(const std::string& line) {
        if (engine) {
            engine->Log().Write(line);
        } else {
            storeLog.push_back(line);
        }
    }

    MainScript& Main() {
        if (!game) throw BadLine{"the scene is not started (use start)"};
        return game->Main();
    }

    void Frames(long long n) {
        for (long long i = 0; i < n && !HasQuit(); ++i) Tick(kFrame);
    }
    bool HasQuit() const { return app.QuitRequests() > 0; }

    // The playable cells of the board in play.
    const std::vector<Cell*>& Board() { return Main().allBlocks; }

    Vec2 CellCentre(const std::string& arg) {
        const long long index = ParseWhole(arg, "cell");
        const auto& board = Board();
        if (index < 0 || index >= static_cast<long long>(board.size())) {
            throw BadLine{"cell " + arg + " is outside the board in play (" + std::to_string(board.size()) + " cells)"};
        }
        // Where the cell is drawn: the board's view may enlarge it.
        const Cell& cell = *board[static_cast<std::size_t>(index)];
        const Vec3 p = cell.Position();
        return DrawnPointOf(cell, {p.x, p.y});
    }

    // A world point in the 540 x 960 picture's pixels, on the grid recordings keep, so a touch
    // plays back the same from a recording.
    Vec2 Screen(Vec2 world) const { return RecordedPoint(engine->MainCamera().WorldToScreen(world)); }

    void Down(Vec2 world) {
        if (isTouchDown) Pointer("up", 0, Screen(touchWorld));
        touchWorld = world;
        isTouchDown = true;
        Pointer("down", 0, Screen(world));
        Frames(1);
    }
    void Move(Vec2 world) {
        if (!isTouchDown) throw BadLine{"move without a touch down"};
        touchWorld = world;
        Pointer("move", 0, Screen(world));
        Frames(1);
    }
    void Up() {
        if (!isTouchDown) throw BadLine{"up without a touch down"};
        isTouchDown = false;
        Pointer("up", 0, Screen(touchWorld));
        Frames(1);
    }

    // The object whose target code is `code` as the game compares it: a whole number exactly,
    // a decimal at its written precision (0.27 matches any z with round(z * 100) = 27).
    SceneObject* FindTarget(const std::string& code) {
        const std::optional<double> parsed = ScriptDecimal(code);
        if (!parsed) throw BadLine{"\"" + code + "\" is not a target code"};
        const double value = *parsed;
        const auto dot = code.find('.');
        const int digits = dot == std::string::npos ? 0 : static_cast<int>(code.size() - dot - 1);
        // The game compares codes to at most three decimals, and no object sits far out.
        if (digits > 3 || !(std::fabs(value) < 1e6)) throw BadLine{"\"" + code + "\" is not a target code"};
        const double scale = std::pow(10.0, digits);
        SceneObject* best = nullptr;
        for (SceneObject* o : engine->Objects()) {
            if (o->IsDestroyed() || !o->GetComponent<BoxCollider2D>()) continue;
            const double z = o->transform.localPosition.z;
            const bool isMatch = digits == 0 ? z == value
                                             : RoundHalfEven(z * scale) == RoundHalfEven(value * scale);
            if (!isMatch) continue;
            // Prefer an object that is shown; among equals the first made.
            if (!best || (!best->ActiveInHierarchy() && o->ActiveInHierarchy())) best = o;
        }
        if (!best) throw BadLine{"no object in the scene carries the target code " + code};
        return best;
    }

    Vec2 CentreOf(SceneObject& o) {
        auto* collider = o.GetComponent<BoxCollider2D>();
        const Vec2 local = collider ? collider->offset : Vec2{};
        return DrawnMatrixOf(o).Apply(local);
    }
};

Simulator::Simulator(SimulatorOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Simulator::~Simulator() = default;

bool Simulator::LoadDocuments(std::ostream& err) {
    bool isOk = true;
    auto load = [&](const std::optional<std::string>& file, DocumentKind kind, std::string& into) {
        if (!file) return;
        auto text = ReadFile(*file);
        if (!text) {
            err << *file << ":1: cannot read the file\n";
            isOk = false;
            return;
        }
        const LevelCheckResult result = CheckLevelDocument(*text, *file, kind);
        for (const auto& e : result.errors) err << e << "\n";
        if (!result.IsOk()) {
            isOk = false;
            return;
        }
        into = *text;
    };
    load(impl_->options.levelsFile, DocumentKind::Levels, impl_->levelDoc);
    load(impl_->options.dailyFile, DocumentKind::Daily, impl_->dailyDoc);
    return isOk;
}

std::string Simulator::PrefsJson() {
    // The store lists its keys sorted, as a sorted JSON object keeps them: each key goes in in
    // logarithmic time (an ordered object would search its whole list for every key).
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : impl_->prefs->All()) j[key] = value;
    return DumpLine(j);
}

std::string Simulator::OnlineJson() {
    Impl& s = *impl_;
    Json j = Json::object();
    if (!s.online) {
        j["online"] = nullptr;
        return DumpLine(j);
    }
    s.WaitForServer(10);
    j["online"] = Json{{"server", s.online->Origin()},
                       {"hasPlayer", s.online->HasPlayer()},
                       {"name", s.online->PlayerName()},
                       {"outbox", s.online->Outbox().size()}};
    return DumpLine(j);
}

Game* Simulator::GetGame() const { return impl_->game.get(); }
Engine& Simulator::GetEngine() const { return *impl_->engine; }
PrefStore& Simulator::Prefs() const { return *impl_->prefs; }
void Simulator::SetFrameObserver(std::function<void()> observer) { impl_->frameObserver = std::move(observer); }
void Simulator::SetLogObserver(std::function<void(const std::string&)> observer) {
    impl_->logObserver = std::move(observer);
    impl_->engine->Log().SetEcho(impl_->logObserver);
}

std::string Simulator::StateJson() {
    Impl& s = *impl_;
    return StateLine(s.game.get(), *s.engine, s.sound, s.leaderboard);
}

bool Simulator::Execute(const std::string& rawLine, int lineNumber, std::ostream& out, std::ostream& err) {
    Impl& s = *impl_;
    std::string line = rawLine.substr(0, rawLine.find('#'));
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return true;
    try {
        const std::string& cmd = w[0];
        if (cmd == "now") {
            ExpectArgs(w, 1);
            auto millis = ParseIsoUtc(w[1]);
            if (!millis) throw BadLine{"\"" + w[1] + "\" is not a UTC time like 2026-12-22T08:00:00Z"};
            s.clock.SetUtcMillis(*millis);
            if (s.game) s.Recorders([&](Recorder& r) { r.Now(*millis); });
        } else if (cmd == "seed") {
            ExpectArgs(w, 1);
            s.lastSeed = static_cast<std::uint32_t>(ParseWhole(w[1], "seed"));
            s.random.Seed(s.lastSeed);
            if (s.game) s.Recorders([&](Recorder& r) { r.Seed(s.lastSeed); });
        } else if (cmd == "pref") {
            ExpectArgs(w, 2);
            const long long v = ParseWhole(w[2], "value");
            if (v < INT32_MIN || v > INT32_MAX) throw BadLine{"value " + w[2] + " does not fit an integer"};
            if (s.recorder && s.game) throw BadLine{"a recording takes no stored values after start"};
            if (s.game) s.dailyRecorder.reset();
            s.prefs->SetInt(w[1], static_cast<int>(v));
        } else if (cmd == "start") {
            ExpectArgs(w, 0);
            if (s.game) throw BadLine{"the scene is already started"};
            if (s.online && !s.dailyRecorder) {
                s.dailyRecorder = std::make_unique<Recorder>(DocumentsHash(s.levelDoc, s.dailyDoc));
                s.dailyRecorder->SetDailyOnly(true);
            }
            s.Recorders([&](Recorder& r) { r.Launch(s.clock.NowUtcMillis(), s.lastSeed, s.prefs->All()); });
            s.StartGame();
        } else if (cmd == "relaunch") {
            ExpectArgs(w, 0);
            s.Main();
            s.Relaunch();
        } else if (cmd == "touch") {
            // A raw pointer event, queued for the next frame a command runs.
            if (w.size() < 2) throw BadLine{"touch takes down, move, up or cancel"};
            const std::string& kind = w[1];
            const bool isCancel = kind == "cancel";
            if (!isCancel && kind != "down" && kind != "move" && kind != "up") {
                throw BadLine{"touch " + kind + " is not down, move, up or cancel"};
            }
            const std::size_t coordinates = isCancel ? 0 : 2;
            if (w.size() != 2 + coordinates && w.size() != 3 + coordinates) {
                throw BadLine{isCancel ? "touch cancel takes an optional finger"
                                       : "touch " + kind + " takes X Y and an optional finger"};
            }
            s.Main();
            const long long finger = w.size() == 3 + coordinates ? ParseWhole(w.back(), "finger") : 0;
            if (finger < 0 || finger > 9) throw BadLine{"finger " + w.back() + " is not 0 to 9"};
            const int id = static_cast<int>(finger);
            if (isCancel) {
                s.Pointer("cancel", id, {});
            } else {
                s.Pointer(kind.c_str(), id, s.Screen({ParseCoordinate(w[2]), ParseCoordinate(w[3])}));
            }
        } else if (cmd == "pointer") {
            // A raw pointer event in the 540 x 960 picture's pixels, queued like touch.
            if (w.size() < 2) throw BadLine{"pointer takes down, move, up or cancel"};
            const std::string& kind = w[1];
            const bool isCancel = kind == "cancel";
            if (!isCancel && kind != "down" && kind != "move" && kind != "up") {
                throw BadLine{"pointer " + kind + " is not down, move, up or cancel"};
            }
            const std::size_t coordinates = isCancel ? 0 : 2;
            if (w.size() != 2 + coordinates && w.size() != 3 + coordinates) {
                throw BadLine{isCancel ? "pointer cancel takes an optional pointer id"
                                       : "pointer " + kind + " takes X Y and an optional pointer id"};
            }
            s.Main();
            const long long id = w.size() == 3 + coordinates ? ParseWhole(w.back(), "pointer id") : 0;
            if (id < 0 || id > (1 << 30)) throw BadLine{"pointer id " + w.back() + " is out of range"};
            Vec2 p;
            if (!isCancel) {
                const std::optional<double> x = ScriptDecimal(w[2]), y = ScriptDecimal(w[3]);
                if (!x || !y || !(std::fabs(*x) <= 1e5) || !(std::fabs(*y) <= 1e5)) {
                    throw BadLine{"pointer " + kind + " takes pixels of the 540 x 960 picture"};
                }
                p = RecordedPoint({static_cast<float>(*x), static_cast<float>(*y)});
            }
            s.Pointer(kind.c_str(), static_cast<int>(id), p);
        } else if (cmd == "press") {
            ExpectArgs(w, 1);
            s.Main();
            s.Press(ParseKey(w[1]));
        } else if (cmd == "app") {
            ExpectArgs(w, 1);
            s.Main();
            if (w[1] != "pause" && w[1] != "resume" && w[1] != "quit") throw BadLine{"app " + w[1] + " is not pause, resume or quit"};
            s.App(w[1].c_str());
        } else if (cmd == "dt") {
            ExpectArgs(w, 1);
            s.Main();
            // Whole milliseconds, as recordings keep frame times.
            const double dt = std::nearbyint(ParseSeconds(w[1]) * 1000.0) / 1000.0;
            if (dt > 10) throw BadLine{"dt " + w[1] + " is longer than a frame can be"};
            if (!s.HasQuit()) s.Tick(dt);
        } else if (cmd == "player") {
            ExpectArgs(w, 1);
            s.scriptedPlayerId = w[1];
        } else if (cmd == "record") {
            ExpectArgs(w, 1);
            if (s.recorder) throw BadLine{"a recording is already under way"};
            if (s.game) throw BadLine{"record goes before start: a recording begins at a launch"};
            s.recorder = std::make_unique<Recorder>(DocumentsHash(s.levelDoc, s.dailyDoc));
            s.recordFile = w[1];
        } else if (cmd == "stop") {
            ExpectArgs(w, 0);
            if (!s.recorder) throw BadLine{"stop without record"};
            std::ofstream file(s.recordFile, std::ios::binary);
            file << s.recorder->Text();
            s.recorder.reset();
            if (!file) throw BadLine{"cannot write " + s.recordFile};
        } else if (cmd == "run") {
            ExpectArgs(w, 1);
            s.Main();
            s.Frames(static_cast<long long>(std::ceil(ParseSeconds(w[1]) / kFrame - 1e-9)));
        } else if (cmd == "frames") {
            ExpectArgs(w, 1);
            s.Main();
            const long long n = ParseWhole(w[1], "frame count");
            if (n < 0) throw BadLine{"frame count " + w[1] + " is negative"};
            s.Frames(n);
        } else if (cmd == "tap") {
            ExpectArgs(w, 1);
            s.Main();
            SceneObject* target = s.FindTarget(w[1]);
            s.Down(s.CentreOf(*target));
            s.Up();
        } else if (cmd == "down") {
            ExpectArgs(w, 1);
            s.Down(s.CellCentre(w[1]));
        } else if (cmd == "move") {
            ExpectArgs(w, 1);
            s.Move(s.CellCentre(w[1]));
        } else if (cmd == "up") {
            ExpectArgs(w, 0);
            s.Main();
            s.Up();
        } else if (cmd == "path") {
            if (w.size() < 2) throw BadLine{"path takes at least one cell"};
            std::vector<Vec2> points;
            for (std::size_t i = 1; i < w.size(); ++i) points.push_back(s.CellCentre(w[i]));
            s.Down(points[0]);
            for (std::size_t i = 1; i < points.size(); ++i) s.Move(points[i]);
            s.Up();
        } else if (cmd == "hold") {
            ExpectArgs(w, 1);
            s.Main();
            if (!s.isTouchDown) throw BadLine{"hold without a touch down"};
            s.Frames(static_cast<long long>(std::ceil(ParseSeconds(w[1]) / kFrame - 1e-9)));
        } else if (cmd == "key") {
            ExpectArgs(w, 1);
            s.Main();
            s.Press(ParseKey(w[1]));
            s.Frames(1);
        } else if (cmd == "pause" || cmd == "resume" || cmd == "quit") {
            ExpectArgs(w, 0);
            s.Main();
            s.App(cmd.c_str());
            s.Frames(1);
        } else if (cmd == "state") {
            ExpectArgs(w, 0);
            out << StateJson() << "\n";
        } else if (cmd == "prefs") {
            ExpectArgs(w, 0);
            out << PrefsJson() << "\n";
        } else if (cmd == "online") {
            ExpectArgs(w, 0);
            out << OnlineJson() << "\n";
        } else if (cmd == "shot") {
            ExpectArgs(w, 1);
            s.Main();
            // What a 540x960 phone screen shows now.
            constexpr int kWidth = 540, kHeight = 960;
            s.engine->MainCamera().SetScreenSize(kWidth, kHeight);
            CairoCanvas canvas(kWidth, kHeight);
            RenderScene(*s.engine, canvas.GetPainter(), kWidth, kHeight);
            if (!canvas.WritePng(w[1])) throw BadLine{"cannot write " + w[1]};
        } else {
            throw BadLine{"unknown command " + cmd};
        }
    } catch (const BadLine& bad) {
        err << "line " << lineNumber << ": " << bad.reason << "\n";
        exitStatus_ = 2;
        return false;
    }
    if (s.HasQuit()) {
        // The game quit by itself (the back key on the home screen). A recording under way ends
        // with it.
        s.App("quit");
        if (s.recorder) {
            std::ofstream(s.recordFile, std::ios::binary) << s.recorder->Text();
            s.recorder.reset();
        }
        out << "{\"quit\":true}\n";
        exitStatus_ = 0;
        return false;
    }
    return true;
}

int Simulator::Run(std::istream& script, std::ostream& out, std::ostream& err) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        if (!Execute(line, number, out, err)) return exitStatus_;
        out.flush();
    }
    return 0;
}

namespace {
// Checks a document of either kind: its faults to `err`, one line per level to `out`.
int CheckDocumentCommand(const std::string& file, DocumentKind kind, std::ostream& out, std::ostream& err) {
    auto text = ReadFile(file);
    if (!text) {
        err << file << ":1: cannot read the file\n";
        return 2;
    }
    const LevelCheckResult result = CheckLevelDocument(*text, file, kind);
    for (const auto& e : result.errors) err << e << "\n";
    for (const auto& s : result.summary) out << s << "\n";
    return result.IsOk() ? 0 : 2;
}
}  // namespace

int CheckLevelsCommand(const std::string& file, std::ostream& out, std::ostream& err) {
    return CheckDocumentCommand(file, DocumentKind::Levels, out, err);
}

int CheckDailyCommand(const std::string& file, std::ostream& out, std::ostream& err) {
    return CheckDocumentCommand(file, DocumentKind::Daily, out, err);
}

}  // namespace mt
