/*
 * Gives the Level and Daily boards numbered attempts that take turns on one random source, each
 * seeded from its name, player id and number. Begin starts a fresh attempt and Continue resumes
 * the saved one from its seed and draw count. For hands out a wrapper that records the draws in
 * the attempt owning the source, and Save puts that count in the preferences. The last two
 * functions connect the game script to this.
 */
#include "progress/attempts.h"

#include <climits>

#include "game/main_script.h"
#include "platform/pref_store.h"
#include "progress/attempt_seed.h"

namespace mt {

namespace {

struct StoredKeys {
    const char* number;
    const char* seed;
    const char* draws;
    const char* name;  // the level number, or the day as YYYYMMDD
};
// Rows are picked by the integer value of Board, so their order must follow it.
constexpr StoredKeys kKeys[2] = {
    {"lvlAttempt", "lvlSeed", "lvlDraws", "lvlAttemptOf"},
    {"dcAttempt", "dcSeed", "dcDraws", "dcAttemptDay"},
};

// The stored integer for an attempt's name: N for "level-N", YYYYMMDD for a day.
int NameCode(const std::string& name) {
    int code = 0;
    for (const char c : name) {
        // Everything but digits is skipped: "level-12" gives 12 and "2026-12-22" gives 20261222.
        // The bound stops at nine digits, which fit an int.
        if (c >= '0' && c <= '9' && code < 100'000'000) code = code * 10 + (c - '0');
    }
    return code;
}

std::string LocalId(std::uint32_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(kLocalPlayerPrefix);
    // Highest four bits first and zeros kept, so 255 becomes "local-000000ff".
    for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(n >> shift) & 0xFu];
    return text;
}

}  // namespace

Attempts::Attempts(PrefStore& prefs, Random& random, Function<std::string()> onlinePlayerId)
    : prefs_(prefs), random_(random), onlinePlayerId_(std::move(onlinePlayerId)) {
    if (prefs_.GetInt("playerLocal") == 0) {
        // Any non-zero integer: the device's id until the game has an online one.
        int id = 0;
        while (id == 0) id = random_.Range(INT32_MIN, INT32_MAX);
        prefs_.SetInt("playerLocal", id);
    }
    Load(Board::Level);
    Load(Board::Daily);
}

std::string Attempts::PlayerId() {
    if (onlinePlayerId_) {
        std::string online = onlinePlayerId_();
        if (!online.empty()) return online;
    }
    return LocalId(static_cast<std::uint32_t>(prefs_.GetInt("playerLocal")));
}

void Attempts::Load(Board board) {
    const StoredKeys& k = kKeys[static_cast<int>(board)];
    AttemptState& s = stored_[static_cast<int>(board)];
    s.number = static_cast<std::uint32_t>(prefs_.GetInt(k.number));
    s.seed = static_cast<std::uint32_t>(prefs_.GetInt(k.seed));
    const int draws = prefs_.GetInt(k.draws);
    s.draws = draws > 0 ? static_cast<std::uint64_t>(draws) : 0;
    s.name = std::to_string(prefs_.GetInt(k.name));  // compared by NameCode only
}

void Attempts::Store(Board board) {
    const StoredKeys& k = kKeys[static_cast<int>(board)];
    const AttemptState& s = State(board);
    prefs_.SetInt(k.number, static_cast<int>(s.number));
    // A seed above the int range is stored as a negative number; the cast in Load brings the same
    // bits back.
    prefs_.SetInt(k.seed, static_cast<int>(s.seed));
    prefs_.SetInt(k.name, NameCode(s.name));
    Save(board);
}

void Attempts::Save(Board board) {
    const AttemptState& s = State(board);
    // Until an attempt is active its count is not the saved one, and writing it would lose the
    // position Continue needs.
    if (!s.isActive) return;
    // The store keeps integers: an attempt past two billion draws is not one a person plays.
    const std::uint64_t draws = s.draws < 0x7FFFFFFFu ? s.draws : 0x7FFFFFFFu;
    prefs_.SetInt(kKeys[static_cast<int>(board)].draws, static_cast<int>(draws));
}

void Attempts::Begin(Board board, const std::string& name) {
    AttemptState& s = StateOf(board);
    const AttemptState& stored = stored_[static_cast<int>(board)];
    // Must be read before s is overwritten. Stored names survive only as numbers, so they are
    // compared by code; repeating a name after attempt 2 gives attempt 3, another name gives 1.
    const bool isSameName = s.isActive ? s.name == name : NameCode(stored.name) == NameCode(name);
    const std::uint32_t previous = s.isActive ? s.number : stored.number;
    s.name = name;
    s.playerId = PlayerId();
    s.number = isSameName ? previous + 1 : 1;
    s.seed = AttemptSeed(s.name, s.playerId, s.number);
    s.draws = 0;
    // Set before Store, whose call to Save skips an inactive attempt and would leave the old draw
    // count saved.
    s.isActive = true;
    hasOwner_ = true;
    owner_ = board;
    random_.Restore(s.seed, 0);
    Store(board);
    if (onAttempt) onAttempt(board, s, Event::Begun);
}

void Attempts::Continue(Board board, const std::string& name) {
    const AttemptState& stored = stored_[static_cast<int>(board)];
    if (stored.number == 0 || NameCode(stored.name) != NameCode(name)) {
        Begin(board, name);
        return;
    }
    AttemptState& s = StateOf(board);
    s = stored;
    s.name = name;
    // The player the attempt began with: the online id may have come since, the seed tells.
    const std::string local = LocalId(static_cast<std::uint32_t>(prefs_.GetInt("playerLocal")));
    s.playerId = PlayerId();
    // The local id is taken only when it reproduces the stored seed and the current id does not;
    // if neither does, the current id stays.
    if (AttemptSeed(name, s.playerId, s.number) != s.seed && AttemptSeed(name, local, s.number) == s.seed) s.playerId = local;
    s.isActive = true;
    hasOwner_ = true;
    owner_ = board;
    random_.Restore(s.seed, s.draws);
    if (onAttempt) onAttempt(board, s, Event::Continued);
}

void Attempts::TakeSource(Board board) {
    const AttemptState& s = State(board);
    if (!s.isActive || (hasOwner_ && owner_ == board)) return;
    // The other board's attempt had the source: take it up where this one left it.
    hasOwner_ = true;
    owner_ = board;
    random_.Restore(s.seed, s.draws);
    if (onAttempt) onAttempt(board, s, Event::InPlay);
}

// Both boards receive the same object, so a reference kept from an earlier call draws for
// whichever board took the source last.
Random& Attempts::For(Board board) {
    TakeSource(board);
    return source_;
}

int Attempts::Source::Range(int lower, int upperExclusive) {
    const int value = owner_.random_.Range(lower, upperExclusive);
    // Copied after each draw, so the attempt's position is already up to date when the other board
    // takes the source.
    if (owner_.hasOwner_) owner_.StateOf(owner_.owner_).draws = owner_.random_.Draws();
    return value;
}

float Attempts::Source::Value() {
    const float value = owner_.random_.Value();
    if (owner_.hasOwner_) owner_.StateOf(owner_.owner_).draws = owner_.random_.Draws();
    return value;
}

void MainScript::NoteLevelBoardBuilt() {
    MainScript& m = *this;
    if (!m.attempts) return;
    // At launch the saved cells are put back when points were saved (see LoadData).
    const bool isRestored = m.initialise && m.loadCountCheck == 2 && m.scores > 0 &&
                            m.levelNumber > m.tutorialLevelsCount && !m.isUpdate;
    const std::string name = LevelAttemptName(m.levelNumber);
    if (isRestored) {
        m.attempts->Continue(Attempts::Board::Level, name);
    } else {
        m.attempts->Begin(Attempts::Board::Level, name);
    }
}

// Asking can move the shared source to the other board, so call this again once onDailyChallenge
// has changed.
Random& GameRandom(MainScript& m) {
    Random& services = m.GetEngine().GetServices().random;
    if (!m.attempts) return services;
    return m.attempts->For(m.onDailyChallenge ? Attempts::Board::Daily : Attempts::Board::Level);
}

}  // namespace mt
