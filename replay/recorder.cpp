#include "replay/recorder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bootstrap/game.h"
#include "game/main_script.h"
#include "platform/project_version.h"
#include "platform/utc_time.h"

namespace mt {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kGrid = 64.0f;

}  // namespace

std::string DocumentsHash(std::string_view levelDocument, std::string_view dailyDocument) {
    std::uint32_t h = 2166136261u;
    for (const std::string_view text : {levelDocument, std::string_view("\0", 1), dailyDocument}) {
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(h));
    return hex;
}

Vec2 RecordedPoint(Vec2 p) {
    auto snap = [](float v) {
        if (!std::isfinite(v)) return 0.0f;
        const float clamped = std::fmax(-100000.0f, std::fmin(100000.0f, v));
        return std::nearbyint(clamped * kGrid) / kGrid;
    };
    return {snap(p.x), snap(p.y)};
}

std::string RecordedNumber(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e9) return "0";
    char text[64];
    for (int digits = 0; digits <= 24; ++digits) {
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

const char* KeyName(Key key) {
    switch (key) {
        case Key::K: return "K";
        case Key::R: return "R";
        case Key::G: return "G";
        case Key::Escape: return "Escape";
    }
    return "Escape";
}

Recorder::Recorder(std::string documentsHash) {
    header_ = std::string(kRecordingFormat) + " " + std::to_string(kRecordingFormatVersion) + " " +
              std::string(kProjectVersion) + " " + documentsHash;
}

std::unique_ptr<Recorder> Recorder::Resume(std::string_view text, const std::string& documentsHash) {
    auto recorder = std::make_unique<Recorder>(documentsHash);
    const std::size_t first = text.find('\n');
    if (first == std::string_view::npos || text.substr(0, first) != recorder->header_) return nullptr;
    const std::size_t second = text.find('\n', first + 1);
    if (second == std::string_view::npos) return nullptr;
    const std::string_view attempt = text.substr(first + 1, second - first - 1);
    if (attempt.rfind("attempt ", 0) != 0) return nullptr;
    const std::string_view body = text.substr(second + 1);
    if (body.find("\nstart\n") == std::string_view::npos && body.rfind("start\n", 0) != 0) return nullptr;
    if (!body.empty() && body.back() != '\n') return nullptr;
    recorder->attempt_ = std::string(attempt);
    recorder->attemptRank_ = attempt.rfind("attempt daily", 0) == 0 ? 3 : attempt == "attempt none" ? 0 : 2;
    recorder->body_ = std::string(body);
    recorder->hasLaunched_ = true;
    return recorder;
}

void Recorder::Event(std::string line) {
    FlushFrames();
    body_ += line;
    body_ += '\n';
}

void Recorder::FlushFrames() {
    if (pendingFrames_ == 0) return;
    body_ += "frames " + std::to_string(pendingFrames_) + "\n";
    pendingFrames_ = 0;
}

void Recorder::Seed(std::uint32_t seed) { Event("seed " + std::to_string(seed)); }

void Recorder::Launch(std::optional<std::int64_t> utcMillis, std::optional<std::uint32_t> launchSeed,
                      const std::map<std::string, int>& stored) {
    if (utcMillis) Event("now " + FormatIsoUtc(*utcMillis));
    if (launchSeed) Event("seed " + std::to_string(*launchSeed));
    if (hasLaunched_) {
        Event("relaunch");
        return;
    }
    hasLaunched_ = true;
    for (const auto& [key, value] : stored) {
        // A key the script language cannot write (spaces, a comment sign) is not one the game
        // reads: it is left out.
        if (key.empty() || key.find_first_of(" \t\r\n#") != std::string::npos) continue;
        Event("pref " + key + " " + std::to_string(value));
    }
    Event("start");
}

void Recorder::Pointer(std::string_view phase, Vec2 p, int pointerId) {
    std::string line = "pointer " + std::string(phase);
    if (phase != "cancel") line += " " + RecordedNumber(p.x) + " " + RecordedNumber(p.y);
    if (pointerId != 0) line += " " + std::to_string(pointerId);
    Event(std::move(line));
}

void Recorder::Press(Key key) { Event(std::string("press ") + KeyName(key)); }
void Recorder::App(std::string_view what) { Event("app " + std::string(what)); }
void Recorder::Player(const std::string& playerId) {
    if (playerId.empty() || playerId.find_first_of(" \t\r\n#") != std::string::npos) return;
    Event("player " + playerId);
}
void Recorder::Now(std::int64_t utcMillis) { Event("now " + FormatIsoUtc(utcMillis)); }

void Recorder::Frame(double dt) {
    ++frameCount_;
    seconds_ += dt;
    if (dt == kFrame) {
        ++pendingFrames_;
        return;
    }
    Event("dt " + RecordedNumber(dt));
}

void WatchAttempts(Game& game, Recorder& recorder) {
    MainScript& m = game.Main();
    game.GetAttempts().onAttempt = [&m, &recorder](Attempts::Board board, const AttemptState& a, Attempts::Event) {
        recorder.Attempt(board, a, m.onDailyChallenge == (board == Attempts::Board::Daily));
    };
}

void Recorder::Attempt(Attempts::Board board, const AttemptState& a, bool isInPlay) {
    const bool isDaily = board == Attempts::Board::Daily;
    if (isDailyOnly_ && !isDaily) return;
    const int rank = isDailyOnly_ ? 1 : !isInPlay ? 1 : isDaily ? 3 : 2;
    if (rank < attemptRank_) return;
    attemptRank_ = rank;
    attempt_ = std::string("attempt ") + (isDaily ? "daily " : "level ") + a.name + " " + a.playerId + " " +
               std::to_string(a.number) + " " + std::to_string(a.seed);
}

std::string Recorder::Text() const {
    std::string text = header_ + "\n" + attempt_ + "\n" + body_;
    if (pendingFrames_ > 0) text += "frames " + std::to_string(pendingFrames_) + "\n";
    return text;
}

}  // namespace mt
