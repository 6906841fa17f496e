/*
 * Plays a recording again on an app built from in-memory and scripted services, and gathers what
 * came of it. ReadHeader turns away a recording of another format, build or set of levels; Player
 * then runs the remaining lines in order, and Finish checks that the recorded attempt was played
 * before it reads scores and state. A line that cannot be followed throws a Refusal, which
 * ReplayRecording turns into a failed result with a reason. RecordingToScript uses the same header
 * check but rewrites the text as a script instead of playing it.
 */
#include "replay/replay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>

#include "bootstrap/game.h"
#include "engine/engine.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "platform/manual_clock.h"
#include "platform/memory_pref_store.h"
#include "platform/project_version.h"
#include "platform/recording_leaderboard_service.h"
#include "platform/recording_sound_pool.h"
#include "platform/scripted_app_host.h"
#include "platform/seeded_random.h"
#include "platform/utc_time.h"
#include "progress/attempt_seed.h"
#include "progress/attempts.h"
#include "progress/daily_challenge.h"
#include "replay/recorder.h"
#include "replay/script_numbers.h"
#include "replay/state_line.h"

namespace mt {

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Thrown to stop a replay with a reason for the reader. It does not derive from std::exception, so
// it needs its own catch clause beside the general one.
struct Refusal {
    std::string reason;
};

// Splits on spaces, tabs and carriage returns, so a line from a file with CRLF endings gives the
// same words. A blank line gives an empty list.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// The views point into the caller's text, which must outlive them. A final newline adds no empty
// line, while an empty line in the middle is kept, so an index still matches the line's place in
// the text.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

long long Whole(const std::string& text, long long lowest, long long highest, const char* what) {
    const std::optional<long long> value = ScriptWhole(text);
    // Text that is no whole number and a number outside the inclusive range are refused alike, so
    // callers may narrow the result to a type that holds their range.
    if (!value || *value < lowest || *value > highest) {
        throw Refusal{std::string(what) + " \"" + text + "\" is out of range"};
    }
    return *value;
}

double Decimal(const std::string& text, double lowest, double highest, const char* what) {
    const std::optional<double> value = ScriptDecimal(text);
    // The range test is written as a negation so that a NaN, which fails both comparisons, is
    // refused too.
    if (!value || !(*value >= lowest && *value <= highest)) {
        throw Refusal{std::string(what) + " \"" + text + "\" is out of range"};
    }
    return *value;
}

struct Header {
    std::string kind;  // "daily", "level" or "none"
    std::string name;
    std::string playerId;
    std::uint32_t number = 0;
    std::uint32_t seed = 0;
};

// The first two lines: the format and build, then the attempt.
Header ReadHeader(const std::vector<std::string_view>& lines) {
    if (lines.empty()) throw Refusal{"empty recording"};
    const std::vector<std::string> first = Words(lines[0]);
    if (first.size() != 4 || first[0] != kRecordingFormat) throw Refusal{"not a merge-trails recording"};
    if (first[1] != std::to_string(kRecordingFormatVersion)) {
        throw Refusal{"recording format " + first[1] + ", this build reads format " + std::to_string(kRecordingFormatVersion)};
    }
    if (first[2] != kProjectVersion) {
        throw Refusal{"recorded by build " + first[2] + ", this is build " + std::string(kProjectVersion)};
    }
    // A replay repeats the run only on the same levels, so the hash of this build's documents must
    // equal the one in the header.
    const std::string documents = DocumentsHash(ShippedLevelDocument(), ShippedDailyDocument());
    if (first[3] != documents) {
        throw Refusal{"recorded on levels " + first[3] + ", this build ships levels " + documents};
    }
    if (lines.size() < 2) throw Refusal{"the recording has no attempt line"};
    const std::vector<std::string> a = Words(lines[1]);
    Header h;
    // A recording for no attempt has two words here and skips the checks below; its name, player,
    // number and seed keep their defaults.
    if (a.size() == 2 && a[0] == "attempt" && a[1] == "none") {
        h.kind = "none";
        return h;
    }
    if (a.size() != 6 || a[0] != "attempt" || (a[1] != "daily" && a[1] != "level")) {
        throw Refusal{"line 2 is not an attempt line"};
    }
    h.kind = a[1];
    h.name = a[2];
    h.playerId = a[3];
    h.number = static_cast<std::uint32_t>(Whole(a[4], 0, UINT32_MAX, "attempt number"));
    h.seed = static_cast<std::uint32_t>(Whole(a[5], 0, UINT32_MAX, "seed"));
    // The fixed hour serves to make a full time that ParseIsoUtc can check, so an impossible date
    // is refused; the length test holds the name to the ten characters of 2026-12-22.
    const bool isDay = h.kind == "daily" && h.name.size() == 10 && ParseIsoUtc(h.name + "T07:00:00Z").has_value();
    // At most 15 characters leaves nine digits after "level-", so the largest number is 999999999,
    // which fits the int it is later read into.
    const bool isLevel = h.kind == "level" && h.name.rfind("level-", 0) == 0 && h.name.size() > 6 &&
                         h.name.size() <= 15 && h.name.find_first_not_of("0123456789", 6) == std::string::npos;
    if (!isDay && !isLevel) throw Refusal{"attempt \"" + h.name + "\" is neither a day nor a level"};
    return h;
}

// The game as a recording drives it: one app on a store in memory, launched again at each
// relaunch on what it saved.
class Player {
public:
    // The leaderboard keeps working with the replay's own clock, so the two live side by side as
    // members of one Player.
    explicit Player(const Header& header) : header_(header) { leaderboard_.SetClock(&clock_); }

    ~Player() {
        // The game goes first because it was built on a reference to the engine; a relaunch takes
        // them down in the same order.
        game_.reset();
        engine_.reset();
    }

    void Run(const std::vector<std::string_view>& lines) {
        for (std::size_t i = 2; i < lines.size(); ++i) {
            try {
                Execute(Words(lines[i]));
                // NoteAttempt runs inside a frame and can only leave its finding in mismatch_; it
                // is raised here, once the command that caused it is done, and so gets that
                // command's line number.
                if (!mismatch_.empty()) throw Refusal{mismatch_};
            } catch (const Refusal& r) {
                throw Refusal{"line " + std::to_string(i + 1) + ": " + r.reason};
            }
        }
    }

    void Finish(ReplayResult& result) {
        for (std::size_t i = 0; i < leaderboard_.Reports().size(); ++i) {
            const ScoreReport& r = leaderboard_.Reports()[i];
            // Keeps scores wider than an int at the nearest end of its range instead of letting
            // them wrap.
            result.reports.emplace_back(static_cast<int>(std::clamp<long long>(r.score, INT32_MIN, INT32_MAX)),
                                        r.leaderboardId);
        }
        if (header_.kind == "daily" && game_) {
            // A recording can run to its end without reaching its attempt, for instance when it
            // stops too early. That is refused, since its scores would belong to something else.
            if (!hasAttemptBegun_) throw Refusal{"the game never played attempt " + std::to_string(header_.number) + " of " + header_.name};
            const MainScript& m = game_->Main();
            const int level = game_->Daily().currentLevelNum;
            // A level number outside the list gives an empty board name instead of an access past
            // the end.
            const std::string board = level >= 0 && level < static_cast<int>(m.dcLeaderboardID.size())
                                          ? m.dcLeaderboardID[static_cast<std::size_t>(level)]
                                          : std::string();
            // Begins at the count noted when the attempt began, so reports sent earlier do not
            // count towards its score. The highest matching report wins.
            for (std::size_t i = firstReport_; i < result.reports.size(); ++i) {
                if (result.reports[i].second == board) result.dailyScore = std::max(result.dailyScore, result.reports[i].first);
            }
        }
        if (header_.kind == "level" && !hasAttemptBegun_) {
            throw Refusal{"the game never played attempt " + std::to_string(header_.number) + " of " + header_.name};
        }
        // Without a start line there is no engine to describe, and the state is an empty object.
        result.stateJson = engine_ ? StateLine(game_.get(), *engine_, sound_, leaderboard_) : "{}";
    }

private:
    void Require(const std::vector<std::string>& w, std::size_t lowest, std::size_t highest) {
        // The command is itself w[0], so the limits, given in arguments, are each raised by one:
        // for 1 to 2 arguments the list holds 2 or 3 words.
        if (w.size() < lowest + 1 || w.size() > highest + 1) throw Refusal{w[0] + " has the wrong number of arguments"};
    }

    Game& TheGame() {
        if (!game_) throw Refusal{w0_ + " before start"};
        return *game_;
    }

    void Launch() {
        // The engine is new at each launch but the services are this Player's members, so the
        // store, clock, random source and reports carry over to a relaunch.
        engine_ = std::make_unique<Engine>(Services{prefs_, sound_, leaderboard_, app_, clock_, random_});
        GameOptions options;
        options.levelDocument = std::string(ShippedLevelDocument());
        options.dailyDocument = std::string(ShippedDailyDocument());
        options.onlinePlayerId = [this] { return onlinePlayerId_; };
        game_ = std::make_unique<Game>(*engine_, std::move(options));
        // Quit requests add up across launches. Noting the count here lets Frames tell a quit in
        // this launch from one in an earlier launch.
        quitsAtLaunch_ = app_.QuitRequests();
        // The callback belongs to the new game's attempts, so it has to be set again at each
        // launch. The kind of event is ignored: an attempt taken up again counts like one just
        // begun.
        game_->GetAttempts().onAttempt = [this](Attempts::Board board, const AttemptState& a, Attempts::Event) {
            NoteAttempt(board, a);
        };
    }

    void NoteAttempt(Attempts::Board board, const AttemptState& a) {
        const bool isDaily = board == Attempts::Board::Daily;
        // The first attempt that matches by board, name and number settles the question; later
        // ones change neither the mismatch nor firstReport_.
        if (hasAttemptBegun_ || header_.kind != (isDaily ? "daily" : "level")) return;
        if (a.name != header_.name || a.number != header_.number) return;
        hasAttemptBegun_ = true;
        // Told from inside a frame, where the engine would keep a throw to its log.
        if (a.playerId != header_.playerId || a.seed != header_.seed) {
            mismatch_ = "attempt " + std::to_string(a.number) + " of " + a.name + " is not the recorded one (player " +
                        a.playerId + ", seed " + std::to_string(a.seed) + ")";
        }
        firstReport_ = leaderboard_.Reports().size();
    }

    void Frames(long long n, double dt) {
        // Compares with what is left instead of adding first, so a large n cannot overflow the
        // sum. The limit covers the whole recording, across all its launches, and frames skipped
        // after a quit count too.
        if (n > kMaxReplayFrames - frames_) throw Refusal{"the recording runs longer than a replay may"};
        frames_ += n;
        for (long long i = 0; i < n; ++i) {
            // A game that asked to quit has gone: the frames until the next launch are not its.
            if (app_.QuitRequests() > quitsAtLaunch_) return;
            engine_->Tick(dt);
        }
    }

    void Execute(const std::vector<std::string>& w) {
        // Blank lines and comments are skipped. Words gives no empty words, so reading the first
        // character is valid once the list is known not to be empty.
        if (w.empty() || w[0][0] == '#') return;
        // Kept so that TheGame can name the command in its refusal without being handed it.
        w0_ = w[0];
        const std::string& cmd = w[0];
        if (cmd == "now") {
            Require(w, 1, 1);
            const auto millis = ParseIsoUtc(w[1]);
            if (!millis) throw Refusal{"\"" + w[1] + "\" is not a UTC time"};
            clock_.SetUtcMillis(*millis);
        } else if (cmd == "seed") {
            Require(w, 1, 1);
            random_.Seed(static_cast<std::uint32_t>(Whole(w[1], 0, UINT32_MAX, "seed")));
        } else if (cmd == "pref") {
            Require(w, 2, 2);
            // Later launches start from what the game saved; a stored value set now would
            // overwrite that.
            if (hasStarted_) throw Refusal{"stored values after the first launch"};
            prefs_.SetInt(w[1], static_cast<int>(Whole(w[2], INT32_MIN, INT32_MAX, "value")));
        } else if (cmd == "player") {
            Require(w, 1, 1);
            onlinePlayerId_ = w[1];
        } else if (cmd == "start") {
            Require(w, 0, 0);
            if (hasStarted_) throw Refusal{"start twice"};
            hasStarted_ = true;
            Launch();
        } else if (cmd == "relaunch") {
            Require(w, 0, 0);
            // Called for its check alone: a relaunch before start is refused.
            TheGame();
            game_.reset();
            engine_.reset();
            Launch();
        } else if (cmd == "frames") {
            Require(w, 1, 1);
            TheGame();
            Frames(Whole(w[1], 0, kMaxReplayFrames, "frame count"), kFrame);
        } else if (cmd == "dt") {
            Require(w, 1, 1);
            TheGame();
            // Rounds to whole milliseconds and divides by 1000.0, the same last step as
            // PlayedFrameTime, so "0.05" becomes 50 and then the very double the live game was
            // given.
            Frames(1, std::nearbyint(Decimal(w[1], 0, 10, "frame time") * 1000.0) / 1000.0);
        } else if (cmd == "pointer") {
            // A loose first check that makes w[1] readable; each phase then checks its own count,
            // since a cancel carries no position.
            Require(w, 1, 4);
            TheGame();
            Input& input = engine_->GetInput();
            const std::string& phase = w[1];
            if (phase == "cancel") {
                Require(w, 1, 2);
                // The pointer's id is the optional last word, left out of a recording when it is
                // 0: "pointer cancel 2" has three words and cancels pointer 2.
                input.PointerCancel(w.size() == 3 ? static_cast<int>(Whole(w[2], 0, 1 << 30, "pointer")) : 0);
                return;
            }
            Require(w, 3, 4);
            // Points already on the 1/64 grid pass unchanged. Others, as in a script written by
            // hand, are snapped as a live touch would be.
            const Vec2 p = RecordedPoint({static_cast<float>(Decimal(w[2], -1e5, 1e5, "x")),
                                          static_cast<float>(Decimal(w[3], -1e5, 1e5, "y"))});
            const int id = w.size() == 5 ? static_cast<int>(Whole(w[4], 0, 1 << 30, "pointer")) : 0;
            if (phase == "down") {
                input.PointerDown(id, p);
            } else if (phase == "move") {
                input.PointerMove(id, p);
            } else if (phase == "up") {
                input.PointerUp(id, p);
            } else {
                throw Refusal{"pointer " + phase + " is not down, move, up or cancel"};
            }
        } else if (cmd == "press") {
            Require(w, 1, 1);
            TheGame();
            static const std::pair<const char*, Key> keys[] = {
                {"K", Key::K}, {"R", Key::R}, {"G", Key::G}, {"Escape", Key::Escape}};
            const auto it = std::find_if(std::begin(keys), std::end(keys), [&](const auto& k) { return w[1] == k.first; });
            if (it == std::end(keys)) throw Refusal{"unknown key " + w[1]};
            // The key waits in the input for the next frame, so a press line must stand before the
            // frame that is to take it.
            engine_->GetInput().KeyDown(it->second);
        } else if (cmd == "app") {
            Require(w, 1, 1);
            Game& game = TheGame();
            if (w[1] == "pause") {
                game.OnPause();
            } else if (w[1] == "resume") {
                game.OnResume();
            } else if (w[1] == "quit") {
                game.OnQuit();
            } else {
                throw Refusal{"app " + w[1] + " is not pause, resume or quit"};
            }
        } else {
            throw Refusal{"unknown command " + cmd};
        }
    }

    Header header_;
    MemoryPrefStore prefs_;
    RecordingSoundPool sound_;
    RecordingLeaderboardService leaderboard_;
    ScriptedAppHost app_;
    ManualClock clock_;
    SeededRandom random_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Game> game_;
    std::string onlinePlayerId_;
    std::string w0_;
    std::string mismatch_;
    bool hasStarted_ = false;
    bool hasAttemptBegun_ = false;
    std::size_t firstReport_ = 0;
    int quitsAtLaunch_ = 0;
    long long frames_ = 0;
};

}  // namespace

ReplayResult ReplayRecording(std::string_view recording) {
    ReplayResult result;
    try {
        const std::vector<std::string_view> lines = Lines(recording);
        const Header header = ReadHeader(lines);
        // Filled in before the replay runs, so a result that fails later still tells which attempt
        // it was for.
        result.seed = header.seed;
        result.playerId = header.playerId;
        result.attempt = header.number;
        if (header.kind == "daily") result.day = header.name;
        if (header.kind == "level") result.levelNumber = static_cast<int>(Whole(header.name.substr(6), 0, INT32_MAX, "level"));
        Player player(header);
        player.Run(lines);
        player.Finish(result);
        result.ok = true;
    } catch (const Refusal& r) {
        result.ok = false;
        result.reason = r.reason;
    } catch (const std::exception& e) {
        // Catches what the game or the library throws outside a Refusal, such as a failed
        // allocation, so the caller gets a result with a reason here too.
        result.ok = false;
        result.reason = std::string("the replay failed: ") + e.what();
    }
    return result;
}

bool RecordingToScript(std::string_view recording, const std::string& recordFile, std::string& script, std::string& reason) {
    std::vector<std::string_view> lines;
    try {
        lines = Lines(recording);
        // Called for its checks; the header it returns is not needed. On a refusal the reason is
        // set and script is left as it was.
        ReadHeader(lines);
    } catch (const Refusal& r) {
        reason = r.reason;
        return false;
    }
    // The launch's clock, seed and stored values come before `record`, which takes them down
    // again; the rest is the recording's own lines.
    std::ostringstream out;
    // As comments the two header lines stay readable in the script but are skipped when it runs.
    out << "# " << lines[0] << "\n# " << lines[1] << "\n";
    std::size_t i = 2;
    for (; i < lines.size(); ++i) {
        const std::vector<std::string> w = Words(lines[i]);
        // Stops at start without copying it, so that the record line lands just before it and the
        // second loop begins with start itself.
        if (!w.empty() && w[0] == "start") break;
        out << lines[i] << "\n";
    }
    out << "record " << recordFile << "\n";
    for (; i < lines.size(); ++i) {
        if (!Words(lines[i]).empty()) out << lines[i] << "\n";
    }
    out << "stop\n";
    script = out.str();
    return true;
}

}  // namespace mt
