/*
 * Builds a recording as text: a header line, an attempt line that later attempts may replace, and
 * a body that grows by whole lines. Commands go through Event, which first writes out the run of
 * 1/60 s frames counted so far, so lines stay in the order things happened. Text puts the three
 * parts together at any moment without changing them, and Resume takes such a text apart to go on
 * with it.
 */
#include "replay/recorder.h"

#include <cmath>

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
    // The zero byte between the documents keeps "ab" and "c" from hashing like "a" and "bc". The
    // cast to unsigned char gives the same hash where plain char is signed.
    for (const std::string_view text : {levelDocument, std::string_view("\0", 1), dailyDocument}) {
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (int shift = 28; shift >= 0; shift -= 4) hex += kHex[(h >> shift) & 0xFu];
    return hex;
}

Vec2 RecordedPoint(Vec2 p) {
    auto snap = [](float v) {
        if (!std::isfinite(v)) return 0.0f;
        // 270.51 * 64 is 17312.64, which rounds to 17313 and gives 270.515625. The clamp keeps the
        // scaled value at or below 6,400,000, where a float still holds whole numbers exactly.
        const float clamped = std::fmax(-100000.0f, std::fmin(100000.0f, v));
        return std::nearbyint(clamped * kGrid) / kGrid;
    };
    return {snap(p.x), snap(p.y)};
}

namespace {

// `whole` / 10^digits in decimal, without trailing zeros.
std::string Decimal(long long whole, int digits) {
    const bool isNegative = whole < 0;
    std::string text = std::to_string(isNegative ? -whole : whole);
    // Pads so that a digit stands before the point: 50 with 3 digits becomes 0050, then 0.050,
    // then 0.05. Zero ends as 0.000 and is cut back to 0; the point stops the loop from eating
    // zeros of the whole part.
    if (static_cast<int>(text.size()) <= digits) text.insert(0, static_cast<std::size_t>(digits + 1) - text.size(), '0');
    text.insert(text.size() - static_cast<std::size_t>(digits), ".");
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return isNegative ? "-" + text : text;
}

}  // namespace

std::string RecordedNumber(double value) {
    // Written by hand (the web build carries no printf): the numbers a recording holds are on
    // the 1/64 grid (exact in six decimals) or whole milliseconds (which read back as the same
    // double as they were made: k / 1000.0).
    if (!std::isfinite(value) || std::fabs(value) > 1e9) return "0";
    const double grid = value * 64.0;
    // On the grid, value * 64 is whole, and 1/64 is 15625 millionths: 270.5 gives 17312, then
    // 270500000, written as 270.5.
    if (grid == std::nearbyint(grid)) return Decimal(static_cast<long long>(grid) * 15625, 6);
    return Decimal(static_cast<long long>(std::nearbyint(value * 1000.0)), 3);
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
    // Without a start line the next launch would be written as a relaunch of an app that had not
    // started. The last line must also be complete, since Event appends straight after it.
    if (body.find("\nstart\n") == std::string_view::npos && body.rfind("start\n", 0) != 0) return nullptr;
    if (!body.empty() && body.back() != '\n') return nullptr;
    recorder->attempt_ = std::string(attempt);
    // The text does not hold the rank, so it is worked out from the attempt line; a level attempt
    // counts as one that was in play.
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
    frameUnderWay_.reset();
    ++frameCount_;
    seconds_ += dt;
    // Exact equality works because the caller passes the same 1/60 constant. Other times get a
    // line each: 0.05 is written as dt 0.05.
    if (dt == kFrame) {
        ++pendingFrames_;
        return;
    }
    Event("dt " + Decimal(static_cast<long long>(std::nearbyint(dt * 1000.0)), 3));
}

bool IsAttemptInPlay(const Game& game, Attempts::Board board) {
    return game.Main().onDailyChallenge == (board == Attempts::Board::Daily);
}

void Recorder::Attempt(Attempts::Board board, const AttemptState& a, bool isInPlay) {
    const bool isDaily = board == Attempts::Board::Daily;
    if (isDailyOnly_ && !isDaily) return;
    // An equal or higher rank replaces the line, so the latest of equals wins. After a daily
    // attempt in play (3), a level in play (2) is passed over. In daily-only mode each daily
    // attempt has rank 1 and replaces the one before.
    const int rank = isDailyOnly_ ? 1 : !isInPlay ? 1 : isDaily ? 3 : 2;
    if (rank < attemptRank_) return;
    attemptRank_ = rank;
    attempt_ = std::string("attempt ") + (isDaily ? "daily " : "level ") + a.name + " " + a.playerId + " " +
               std::to_string(a.number) + " " + std::to_string(a.seed);
}

std::string Recorder::Text() const {
    std::string text = header_ + "\n" + attempt_ + "\n" + body_;
    // Counts the waiting frames in a local copy, since Text must not flush. A frame under way
    // joins the count if it lasts 1/60 s, else it follows as its own dt line.
    long long frames = pendingFrames_;
    std::string underWay;
    if (frameUnderWay_ && *frameUnderWay_ == kFrame) ++frames;
    if (frameUnderWay_ && *frameUnderWay_ != kFrame) {
        underWay = "dt " + Decimal(static_cast<long long>(std::nearbyint(*frameUnderWay_ * 1000.0)), 3) + "\n";
    }
    if (frames > 0) text += "frames " + std::to_string(frames) + "\n";
    return text + underWay;
}

}  // namespace mt
