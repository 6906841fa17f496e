/*
 * Plays the game by random draws until a budget of events or seconds is spent, and reports each
 * distinct fault message with a shortened script. Play runs sessions through one Player. Every
 * event method sends its lines through Emit, which records a line and then hands it to the
 * Watcher; a false result travels back up the calls and ends the session. The saved store and the
 * last level board pass from session to session until a fault clears them. A faulty script goes to
 * Shrink, which replays shorter candidates, and Describe prints the outcome.
 */
#include "tests/play/player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "game/block_script.h"
#include "bootstrap/game.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "platform/pref_store.h"
#include "platform/utc_time.h"
#include "rewards/leaderboard_screen.h"
#include "tests/play/board.h"

namespace mt::play {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every target code of every screen (scene/README.md), by where it makes sense.
const std::vector<std::string> kHomeCodes = {"8", "3", "4", "2", "2.3", "0.27", "0.35"};
// The codes stay text because IsCarried reads the wanted precision from the digits written:
// "0.770" asks for three decimals, "2.3" for one.
const std::vector<std::string> kPlayCodes = {"9", "11", "6", "10", "9.9", "9.6", "2.3", "0.35"};
const std::vector<std::string> kRateCodes = {"0.71", "0.72", "0.99"};
const std::vector<std::string> kRetryCodes = {"0.81", "0.82", "0.7", "0.35", "0.99"};
const std::vector<std::string> kContinueCodes = {"0.41", "0.43", "0.6", "0.35", "0.99"};
const std::vector<std::string> kStoreCodes = {"0.770", "0.771", "0.772", "0.773", "0.774", "0.43", "0.99"};
const std::vector<std::string> kHelpCodes = {"4", "7", "0.99"};
const std::vector<std::string> kLeaderboardCodes = {"0.44", "0.97", "0.98"};
const std::vector<std::string> kAllCodes = {"0",    "8",    "0.99", "3",    "7",   "0.770", "0.771", "0.772",
                                            "0.773", "0.774", "4",    "2",    "2.3", "0.71",  "0.72",  "9.9",
                                            "0.41", "0.43", "0.27", "0.6",  "0.7", "9",     "9.6",   "0.81",
                                            "0.82", "11",   "6",    "10",   "0.35", "0.44", "0.97",  "0.98",
                                            "0.775"};

// A popup counts as up from a tenth of its full scale, so one still growing or shrinking can
// already or still be up. A null popup is down.
bool IsUp(const SceneObject* popup) { return popup && popup->transform.localScale.x >= 0.1f; }

// Coordinates and seconds are rounded here before they enter a line, so the session itself runs on
// the rounded value and a replay of the text gets exactly the same one.
std::string TwoDecimals(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

// The cells of the last level board the player saw, to lay big numbers out on at the start of
// a later session.
struct Layout {
    int level = 0;
    std::vector<GridPoint> cells;
};

// What one session hands back to Play. The script holds every line sent, so after a fault or a
// refusal its last line is the one that ended the session; refused is empty when no line was
// refused.
struct SessionEnd {
    std::optional<Fault> fault;
    std::vector<std::string> script;
    std::string refused;
    // Counts calls of Event, not lines: one event may send many lines, and the preamble counts for
    // nothing.
    long long events = 0;
};

// The random generator, the store, the layout and the session count live as long as the player;
// the watcher, the script and the finger and playing-well flags are set anew by PlaySession. Every
// choice draws from rng_, so one draw more or less anywhere changes all that follows for the same
// seed.
class Player {
public:
    Player(std::uint32_t seed, Style style, bool devKeys) : rng_(seed), style_(style), devKeys_(devKeys) {}

    SessionEnd PlaySession(long long maxEvents, Coverage& seen);
    // Both go together: the layout belongs to a level reached with that store, and SetBigBoard
    // would otherwise bring the old board back.
    void ForgetStore() {
        store_.clear();
        layout_.reset();
    }

private:
    // --- Randomness
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Int can return both of its ends, while Real stays below hi, so Chance(0) is false whatever
    // is drawn.
    double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    bool Chance(double p) { return Real(0, 1) < p; }
    // The list must not be empty, as Int would get the range 0 to -1. The result refers into the
    // list, so with a temporary list it has to be used within the same expression, as
    // Tap(Pick(ContextCodes())) does.
    template <class T>
    const T& Pick(const std::vector<T>& list) { return list[static_cast<std::size_t>(Int(0, static_cast<int>(list.size()) - 1))]; }

    // --- Lines
    bool Emit(const std::string& line) {
        // Recorded before it runs, so that a line that breaks the game is in the script too.
        script_.push_back(line);
        const bool isGoingOn = watcher_->Run(line);
        const std::string command = line.substr(0, line.find(' '));
        // The finger is followed from the command words alone. Raw "touch" lines leave the flag as
        // it was, and "tap" and "path" end with the finger up.
        if (command == "down") isFingerDown_ = true;
        if (command == "up" || command == "tap" || command == "path" || command == "relaunch") isFingerDown_ = false;
        return isGoingOn;
    }
    // May be null, and a line such as "relaunch" may change the answer, so callers ask again after
    // an Emit rather than keep the pointer.
    MainScript* M() const { return watcher_->Main(); }
    // Zero without a main script, so a check that Cells() is above zero also shows that M() can be
    // dereferenced.
    int Cells() const { return M() ? static_cast<int>(M()->allBlocks.size()) : 0; }
    std::string Cell(int i) const { return std::to_string(i); }

    // --- The session's start
    void Preamble();
    std::string RandomNow();
    void SetProgress();
    void SetBigBoard();

    // --- Events
    bool Event();
    bool Event(Style mixed);  // one event of the mixed style
    bool GoodEvent();
    // A code no object carries now (its object's z is being tweened, say) is not tapped: the
    // simulator would refuse the line.
    bool Tap(const std::string& code) { return IsCarried(code) ? Emit("tap " + code) : Wait(); }
    bool IsCarried(const std::string& code) const;
    bool TapInContext();
    bool TapCell(int i) { return Emit("down " + Cell(i)) && Emit("up"); }
    bool LegalPath(bool isLong);
    bool RandomWalk();
    bool PartialPath();
    bool LongPress();
    bool RawTouches();
    bool Key();
    bool Lifecycle();
    bool Wait();
    bool Scenario();
    bool WaitForTurn();
    bool Interrupt();

    std::vector<int> HintPath() const;
    std::vector<int> LongLegalPath();
    std::vector<std::string> ContextCodes() const;

    std::mt19937 rng_;
    std::map<std::string, int> store_;
    std::optional<Layout> layout_;
    std::unique_ptr<Watcher> watcher_;
    std::vector<std::string> script_;
    bool isFingerDown_ = false;
    bool isPlayingWell_ = false;
    Style style_;
    bool devKeys_;
    int sessions_ = 0;
};

// Picks a day from the first of 2025 to the last of 2028, both included, then a whole second
// within that day.
std::string Player::RandomNow() {
    const std::int64_t first = DaysFromCivil(2025, 1, 1), last = DaysFromCivil(2028, 12, 31);
    std::int64_t millis = static_cast<std::int64_t>(Int(0, static_cast<int>(last - first))) * kMillisPerDay +
                          first * kMillisPerDay;
    // A quarter of the sessions start just before the daily challenge turns at 07:00 UTC.
    if (Chance(0.25)) {
        // Seven hours less 1 to 240 seconds gives 06:56:00 to 06:59:59, so the turn of the day
        // falls within the first four minutes of the session.
        millis += 7LL * 3'600'000 - Int(1, 240) * 1000LL;
    } else {
        millis += static_cast<std::int64_t>(Int(0, 86'399)) * 1000;
    }
    return FormatIsoUtc(millis);
}

void Player::SetProgress() {
    // A player's own progress, as the game writes it when a level begins.
    const double kind = Real(0, 1);
    // Four sessions in ten draw from the wide range, three from 6 to 20 and three from 10 to 40. A
    // kind of 0.55, for one, lands in 6 to 20.
    const int level = kind < 0.4 ? Int(0, 80) : kind < 0.7 ? Int(6, 20) : Int(10, 40);
    Emit("pref lvl " + std::to_string(level));
    Emit("pref stageAt 0");
    Emit("pref scoreMem 0");
    if (Chance(0.9)) Emit("pref update 8");
}

// Needs a layout with at least one cell; PlaySession stores no empty one and Preamble checks that
// there is a layout.
void Player::SetBigBoard() {
    // Two (or more) big equal numbers side by side on the saved board, restored at launch: a
    // merge past 2048 is a path away.
    const Layout& layout = *layout_;
    std::map<GridPoint, int> at;
    // From grid position to index in the layout, which is also the number in the cell's L key.
    for (std::size_t i = 0; i < layout.cells.size(); ++i) at[layout.cells[i]] = static_cast<int>(i);
    std::vector<int> numbers(layout.cells.size(), 0);
    for (int pair = Int(1, 3); pair > 0; --pair) {
        const int a = Int(0, static_cast<int>(layout.cells.size()) - 1);
        const GridPoint p = layout.cells[static_cast<std::size_t>(a)];
        std::vector<int> next;
        // Neighbouring cells lie two grid units apart, so a step of 2 along one axis reaches the
        // next cell.
        for (GridPoint d : {GridPoint{2, 0}, GridPoint{-2, 0}, GridPoint{0, 2}, GridPoint{0, -2}}) {
            auto it = at.find({p.first + d.first, p.second + d.second});
            if (it != at.end()) next.push_back(it->second);
        }
        // A cell with no neighbour is passed over, so fewer pairs than drawn may be placed, even
        // none.
        if (next.empty()) continue;
        const int value = Chance(0.5) ? 1024 : 2048;
        // Pairs may overlap, and the later one wins: 1024 on cells 3 and 4, then 2048 on 4 and 5,
        // leaves a single 1024 on cell 3. The last pair placed stays whole.
        numbers[static_cast<std::size_t>(a)] = value;
        numbers[static_cast<std::size_t>(Pick(next))] = value;
    }
    // Up to three small blocks go in among them, on empty cells only, so no big number is
    // overwritten.
    for (int i = Int(0, 3); i > 0; --i) {
        int& n = numbers[static_cast<std::size_t>(Int(0, static_cast<int>(numbers.size()) - 1))];
        if (n == 0) n = 2;
    }
    Emit("pref lvl " + std::to_string(layout.level));
    // Zeros are written as well, because the store lines sent before may hold other numbers under
    // the same L keys.
    for (std::size_t i = 0; i < numbers.size(); ++i) Emit("pref L" + std::to_string(i) + " " + std::to_string(numbers[i]));
    Emit("pref scoreMem " + std::to_string(Int(1, 150)));
    Emit("pref stageAt 0");
    Emit("pref update 8");
}

// Sends the lines that come before the first event. The time and the seed must stay the first two,
// since Play tells Shrink to keep exactly two lines. After that a later "pref" replaces an earlier
// one of the same key, so the order runs from the saved store to the special set-ups.
void Player::Preamble() {
    Emit("now " + RandomNow());
    Emit("seed " + std::to_string(rng_() % 1000000));
    if (Chance(0.04)) ForgetStore();  // a new player on this phone
    // The whole store is written out as lines, so the script can be replayed alone, without the
    // sessions that led up to it.
    for (const auto& [key, value] : store_) Emit("pref " + key + " " + std::to_string(value));
    // PlaySession has already counted this session, so the first one gets level 6, the fifteenth
    // level 20 and the sixteenth level 6 again.
    if (style_ == Style::PlaysWell) {
        // Levels 6 to 20 in turn, each from its start.
        Emit("pref lvl " + std::to_string(6 + (sessions_ - 1) % 15));
        Emit("pref stageAt 0");
        Emit("pref scoreMem 0");
        Emit("pref update 8");
        Emit("pref rated 1");
        Emit("start");
        return;
    }
    if (Chance(0.3)) SetProgress();
    // Comes after SetProgress so that the level matching the layout replaces the one drawn there;
    // the L keys would not fit another board.
    if (layout_ && Chance(0.12)) SetBigBoard();
    if (Chance(0.2)) Emit("pref coins " + std::to_string(Int(3, 2000)));
    if (Chance(0.08)) Emit("pref rated " + std::to_string(Int(0, 1)));
    if (Chance(0.08)) Emit("pref dmIsOn " + std::to_string(Int(0, 1)));
    if (Chance(0.08)) Emit("pref soundOff " + std::to_string(Int(0, 1)));
    Emit("start");
}

// Runs one session on a fresh watcher: preamble, then events until the budget is spent or an Emit
// returns false. Then it takes the results, the store and the coverage out of the watcher before
// letting it go. The coverage is added to what seen already holds.
SessionEnd Player::PlaySession(long long maxEvents, Coverage& seen) {
    watcher_ = std::make_unique<Watcher>();
    script_.clear();
    isFingerDown_ = false;
    ++sessions_;
    isPlayingWell_ = style_ == Style::PlaysWell || Chance(0.3);
    Preamble();
    SessionEnd end;
    // The session draws 30 to 400 events but takes no more than the caller has left, and at least
    // one: with 12 left and 200 drawn it plays 12.
    const long long events = std::max<long long>(1, std::min<long long>(maxEvents, Int(30, 400)));
    // Preamble ignores what its Emits return, so the watcher is asked here whether the session may
    // go on at all.
    bool isGoingOn = !watcher_->Broken() && watcher_->RefusedLine().empty() && !watcher_->HasQuit();
    while (isGoingOn && end.events < events) {
        ++end.events;
        isGoingOn = Event();
    }
    end.fault = watcher_->Broken();
    end.refused = watcher_->RefusedLine();
    end.script = script_;
    // What the next session finds: the store as the game left it, and the level board's cells.
    store_ = watcher_->Sim().Prefs().All();
    // On a daily challenge, a level up to 5 or an empty board the earlier layout is kept, not
    // cleared.
    if (MainScript* m = M(); m && !m->onDailyChallenge && m->levelNumber > 5 && !m->allBlocks.empty()) {
        Layout layout{m->levelNumber, {}};
        // The order of allBlocks is kept, since SetBigBoard numbers its L keys by it.
        for (const mt::Cell* c : m->allBlocks) layout.cells.push_back(GridOf(c));
        layout_ = std::move(layout);
    }
    const Coverage& c = watcher_->Seen();
    seen.frames += c.frames;
    seen.turns += c.turns;
    seen.stages += c.stages;
    seen.levels += c.levels;
    seen.dailyPlays += c.dailyPlays;
    seen.dailyEnds += c.dailyEnds;
    seen.relaunches += c.relaunches;
    // The other counts add up over sessions; this one is a maximum.
    seen.largestNumber = std::max(seen.largestNumber, c.largestNumber);
    watcher_.reset();
    return end;
}

// --- What the player looks at

bool Player::IsCarried(const std::string& code) const {
    // As the simulator finds a target: a whole number exactly, a decimal at its precision.
    const double value = std::stod(code);
    // The digits after the point set the comparison. For "0.771" the scale is 1000, so a z of
    // 0.7712 rounds to 771 and matches, while "0.770" does not. For "2" there are no digits and z
    // must equal 2 exactly, so an object at 2.3 is not taken for it.
    const auto dot = code.find('.');
    const int digits = dot == std::string::npos ? 0 : static_cast<int>(code.size() - dot - 1);
    const double scale = std::pow(10.0, digits);
    for (const SceneObject* o : watcher_->Sim().GetEngine().Objects()) {
        // An object must still exist and have a box collider to count as a target.
        if (o->IsDestroyed() || !o->GetComponent<BoxCollider2D>()) continue;
        const double z = o->transform.localPosition.z;
        if (digits == 0 ? z == value : std::nearbyint(z * scale) == std::nearbyint(value * scale)) return true;
    }
    return false;
}

// The leaderboard and the popups are asked before the screen, so whatever lies on top decides the
// codes. The order matters where several conditions hold at once.
std::vector<std::string> Player::ContextCodes() const {
    const MainScript* m = M();
    if (!m) return kAllCodes;
    if (m->leaderboardScreen && m->leaderboardScreen->IsOpen()) return kLeaderboardCodes;
    if (IsUp(m->scene.popupBuyCoins)) return kStoreCodes;
    if (IsUp(m->scene.popupContinue)) return kContinueCodes;
    if (IsUp(m->scene.retryDCPopup)) return kRetryCodes;
    if (IsUp(m->scene.ratePopup)) return kRateCodes;
    if (m->isHowToPlay) return kHelpCodes;
    if (m->gameScreen == GameScreen::AtHome) return kHomeCodes;
    if (m->gameScreen == GameScreen::AtPlay) return kPlayCodes;
    return kAllCodes;
}

// Turns the two tiles of the game's hint into cell indexes, from the second tile to the first.
// Empty when there is no usable hint or a path is already being drawn; callers treat fewer than
// two cells as no path. The main script must exist.
std::vector<int> Player::HintPath() const {
    const MainScript& m = *M();
    if (m.shakeTiles.size() < 2 || !m.livePath.empty()) return {};
    mt::Cell* from = m.shakeTiles[1];
    mt::Cell* to = m.shakeTiles[0];
    // Both tiles must be found on the present board before BlockOf reads them below.
    if (IndexOf(m, from) < 0 || IndexOf(m, to) < 0 || from == to) return {};
    const blockScript& a = BlockOf(from);
    const blockScript& b = BlockOf(to);
    if (a.number == 0 || a.number != b.number || !a.isFree || !b.isFree) return {};
    std::vector<int> path;
    for (const mt::Cell* c : Route(m, from, to)) path.push_back(IndexOf(m, c));
    return path;
}

// A path from a random free block through empty cells and as many blocks of the number it
// looks for as it can find (2, then 4, ...).
std::vector<int> Player::LongLegalPath() {
    const MainScript& m = *M();
    std::vector<mt::Cell*> starts;
    for (mt::Cell* c : m.allBlocks) {
        const blockScript& b = BlockOf(c);
        if (b.isFree && b.number >= 1) starts.push_back(c);
    }
    if (starts.empty() || !m.livePath.empty()) return {};
    std::vector<mt::Cell*> path{Pick(starts)};
    // The number the next target must carry. Starting on a 2 the path looks for another 2, then a
    // 4, then an 8, doubling with each block reached.
    int looked = BlockOf(path[0]).number;
    for (int merges = 0; merges < 12; ++merges) {
        std::vector<mt::Cell*> targets;
        for (mt::Cell* c : m.allBlocks) {
            const blockScript& b = BlockOf(c);
            if (b.isFree && b.number == looked && std::find(path.begin(), path.end(), c) == path.end()) targets.push_back(c);
        }
        std::shuffle(targets.begin(), targets.end(), rng_);
        std::vector<mt::Cell*> leg;
        for (mt::Cell* target : targets) {
            // The cells already in the path go along to Route. A leg under two cells means this
            // target cannot be used, and the next one in shuffled order is tried.
            leg = Route(m, path.back(), target, path);
            if (leg.size() >= 2) break;
        }
        if (leg.size() < 2) break;
        // The leg begins with the cell the path ends on, so its first cell is left out to avoid a
        // double.
        path.insert(path.end(), leg.begin() + 1, leg.end());
        looked *= 2;
        // From the second leg on, one path in five stops early after each leg, which varies the
        // length.
        if (merges >= 1 && Chance(0.2)) break;
    }
    std::vector<int> out;
    if (path.size() < 2) return out;
    for (const mt::Cell* c : path) out.push_back(IndexOf(m, c));
    return out;
}

// --- Events

bool Player::LegalPath(bool isLong) {
    if (!M() || M()->gameScreen != GameScreen::AtPlay || Cells() == 0) return Wait();
    std::vector<int> path = isLong ? LongLegalPath() : HintPath();
    // When the wanted kind finds nothing the other is tried, so a missing hint alone does not cost
    // the event.
    if (path.size() < 2) path = isLong ? HintPath() : LongLegalPath();
    if (path.size() < 2) {
        // Nothing to draw: resolve what is drawn, or look around.
        if (M()->movingFinished && !M()->completedPaths.empty() && Chance(0.5)) return Tap("6");
        return Wait();
    }
    std::string line = "path";
    for (int i : path) line += " " + Cell(i);
    return Emit(line);
}

// Draws a path without asking whether the game allows it: blocked cells, jumps and repeats all
// occur.
bool Player::RandomWalk() {
    const int n = Cells();
    if (n == 0) return Wait();
    const MainScript& m = *M();
    std::map<GridPoint, int> at;
    for (int i = 0; i < n; ++i) at[GridOf(m.allBlocks[static_cast<std::size_t>(i)])] = i;
    std::string line = "path";
    int cell = Int(0, n - 1);
    // The loop runs once more than the number drawn, so the path has two to nine cells.
    for (int steps = Int(1, 8); steps >= 0; --steps) {
        line += " " + Cell(cell);
        if (Chance(0.6)) {
            // A step on the grid: to a neighbour, diagonally, or two cells on.
            const GridPoint p = GridOf(m.allBlocks[static_cast<std::size_t>(cell)]);
            // A step is 0 or 2 grid units each way, and one time in five the sideways part is
            // doubled to 4. If no cell lies there, the walk stays put and the same index is
            // written again.
            const long dx = 2L * Int(-1, 1) * (Chance(0.2) ? 2 : 1), dy = 2L * Int(-1, 1);
            auto it = at.find({p.first + dx, p.second + dy});
            if (it != at.end()) cell = it->second;
        } else {
            cell = Int(0, n - 1);  // anywhere
        }
    }
    return Emit(line);
}

bool Player::Interrupt() {
    // Cases 6 and 7 both fall to the default, so a quarter of the interruptions are plain waits.
    switch (Int(0, 7)) {
        case 0: return Emit(Pick(std::vector<std::string>{"key Escape", "key G", devKeys_ ? "key R" : "key G", "key Escape"}));
        case 1: return Emit("pause") && (Chance(0.7) ? Emit("resume") : true);
        case 2: return TapInContext();
        case 3: return Emit("relaunch");
        case 4: return RawTouches();
        case 5: return Emit("quit");
        default: return Wait();
    }
}

// Draws part of a path, lets something interrupt it, then perhaps draws the rest. With five cells
// and a cut of 3 the finger goes down on the first and moves over the next two, and after the
// interruption the last two may follow.
bool Player::PartialPath() {
    const int n = Cells();
    if (n == 0) return Wait();
    std::vector<int> path = LongLegalPath();
    if (path.size() < 2) path = {Int(0, n - 1), Int(0, n - 1)};
    const std::size_t cut = static_cast<std::size_t>(Int(1, static_cast<int>(path.size())));
    if (!Emit("down " + Cell(path[0]))) return false;
    for (std::size_t i = 1; i < cut; ++i) {
        // The indexes were worked out before the finger went down, and the board may have changed
        // since, so each is checked against its present size.
        if (path[i] >= Cells()) break;
        if (!Emit("move " + Cell(path[i]))) return false;
    }
    if (!Interrupt()) return false;
    // The finger goes on, if it is still down on a board of that size.
    for (std::size_t i = cut; i < path.size() && isFingerDown_ && Chance(0.5); ++i) {
        if (path[i] >= Cells()) break;
        if (!Emit("move " + Cell(path[i]))) return false;
    }
    // One time in five the finger is left down, and the next event starts with it there.
    if (isFingerDown_ && Chance(0.8)) return Emit("up");
    return true;
}

bool Player::LongPress() {
    const MainScript* m = M();
    // RandomWalk copes with a missing main script by waiting, so both cases can go to it.
    if (!m || m->completedPaths.empty()) return RandomWalk();
    const auto& path = m->completedPaths[static_cast<std::size_t>(Int(0, static_cast<int>(m->completedPaths.size()) - 1))];
    if (path.empty()) return Wait();
    const int i = IndexOf(*m, path[static_cast<std::size_t>(Int(0, static_cast<int>(path.size()) - 1))]);
    if (i < 0) return Wait();
    return Emit("down " + Cell(i)) && Emit("hold " + TwoDecimals(Real(0.2, 0.6))) && (isFingerDown_ ? Emit("up") : true);
}

bool Player::RawTouches() {
    // Wild fingers, as the platform delivers them: on and around the board, anywhere on the
    // screen or off it, second fingers, cancels, several events in one frame.
    for (int events = Int(1, 8); events > 0; --events) {
        const bool isWild = Chance(0.1);
        const double x = isWild ? Real(-8, 8) : Real(-5.2, 5.2);
        const double y = isWild ? Real(-12, 12) : Real(-3.5, 3.5);
        const std::string at = " " + TwoDecimals(x) + " " + TwoDecimals(y);
        // Of ten draws two are a touch down, four a move, two an up, one a second finger and one a
        // cancel.
        const int kind = Int(0, 9);
        std::string line;
        if (kind <= 1) {
            line = "touch down" + at;
        } else if (kind <= 5) {
            line = "touch move" + at;
        } else if (kind <= 7) {
            line = "touch up" + at;
        } else if (kind == 8) {
            line = "touch down" + at + " " + std::to_string(Int(1, 3));  // a second finger
        } else {
            line = "touch cancel" + std::string(Chance(0.8) ? "" : " 1");
        }
        if (!Emit(line)) return false;
        // About a third of the touches are followed by no frames, which puts the next one in the
        // same frame.
        if (Chance(0.66) && !Emit("frames " + std::to_string(Int(1, 3)))) return false;
    }
    return true;
}

bool Player::Key() {
    const double k = Real(0, 1);
    const MainScript* m = M();
    // Escape on the home screen quits the app: now and then only.
    const bool isHome = m && m->gameScreen == GameScreen::AtHome;
    // On the home screen Escape keeps 0.3 of its 0.45 share, so about 13 keys in 100 there are
    // Escape.
    if (k < 0.45) return (isHome && Chance(0.7)) ? Emit("key G") : Emit("key Escape");
    if (k < 0.7) return Emit("key G");
    // Without developer keys the shares of R and K go to G as well.
    if (!devKeys_) return Emit("key G");
    if (k < 0.93) return Emit("key R");
    return Emit("key K");
}

bool Player::Lifecycle() {
    const double k = Real(0, 1);
    if (k < 0.35) return Emit("pause") && (Chance(0.8) ? Wait() && Emit("resume") : true);
    // Sent whether or not a pause came before, so the game also meets a resume on its own.
    if (k < 0.5) return Emit("resume");
    if (k < 0.65) return Emit("quit");
    return Emit("relaunch");
}

// Also what other events fall back on when they cannot act now, so an event still moves the game's
// time on.
bool Player::Wait() {
    const double k = Real(0, 1);
    if (k < 0.4) return Emit("frames " + std::to_string(Int(1, 12)));
    if (k < 0.85) return Emit("run " + TwoDecimals(Real(0.1, 1.2)));
    return Emit("run " + TwoDecimals(Real(1.2, 4.5)));
}

// Waits half a second at a time, 20 seconds at most, until movement has finished. The rate popup
// ends the wait early so that GoodEvent can answer it. Running out of time still returns true, as
// it is no reason to end the session.
bool Player::WaitForTurn() {
    for (int i = 0; i < 40 && M() && !M()->movingFinished && !IsUp(M()->scene.ratePopup); ++i) {
        if (!Emit("run 0.5")) return false;
    }
    return true;
}

bool Player::TapInContext() {
    if (Chance(0.1)) return Tap(Pick(kAllCodes));
    const MainScript* m = M();
    if (m && m->gameScreen == GameScreen::AtPlay && m->rewardedAd && Cells() > 0 && Chance(0.7)) {
        return TapCell(Int(0, Cells() - 1));  // choosing the tiles a continue removes
    }
    return Tap(Pick(ContextCodes()));
}

bool Player::Scenario() {
    // Events landing mid-animation: on the way to and from play and the daily challenge,
    // right after a paid retry or a continue, during a level handover.
    const auto mid = [&] { return Emit("frames " + std::to_string(Int(1, 90))); };
    // Tap turns into a wait when its code is not on screen, so a scenario drawn on the wrong
    // screen still runs to its end, just with fewer taps.
    switch (Int(0, 6)) {
        case 0: return Tap("8") && mid() && Interrupt();
        case 1: return Tap("0.27") && mid() && (Chance(0.5) ? Tap("10") : Interrupt());
        case 2: return Tap("10") && mid() && Interrupt();
        case 3: return Tap("9.6") && Emit("run 0.3") && Tap("0.81") && mid() && Interrupt();
        case 4: {
            if (!(Tap("9.9") && Emit("run 0.3") && Tap("0.41"))) return false;
            // Two cells at most, and the board is measured again before each, since the first tap
            // may change it.
            for (int i = 0; i < 2 && Cells() > 0; ++i) {
                if (!TapCell(Int(0, Cells() - 1))) return false;
            }
            return mid() && Interrupt();
        }
        case 5: return Emit(devKeys_ ? "key K" : "key G") && mid() && Interrupt();
        default: return LegalPath(true) && mid() && Interrupt();
    }
}

// Plays as a sensible player would: it answers whatever is on top first, then acts by screen. At
// play it lets movement finish, picks a tile to remove if asked, deals with a loss, and only then
// draws a path.
bool Player::GoodEvent() {
    MainScript* m = M();
    if (!m) return Wait();
    if (m->leaderboardScreen && m->leaderboardScreen->IsOpen()) return Tap("0.44");
    const int coins = watcher_->Sim().Prefs().GetInt("coins");
    if (IsUp(m->scene.popupBuyCoins)) return Tap(Chance(0.3) ? "0.771" : "0.43");
    // The prices the player goes by are 3 coins for a continue and 8 for a daily retry: with 5
    // coins it takes the continue here but turns down the retry below.
    if (IsUp(m->scene.popupContinue)) return Tap(coins >= 3 ? "0.41" : "0.43");
    if (IsUp(m->scene.retryDCPopup)) return Tap(coins >= 8 ? "0.81" : "0.82");
    if (IsUp(m->scene.ratePopup)) return Tap(Chance(0.5) ? "0.72" : "0.71");
    if (m->isHowToPlay) return Tap("4");
    switch (m->gameScreen) {
        case GameScreen::AtHome: {
            const bool isDailyShown = m->levelNumber >= 10;
            return Tap(isDailyShown && Chance(0.25) ? "0.27" : "8") && Emit("run 2");
        }
        case GameScreen::AtPlay:
            break;
        default:
            return Emit("run 0.5");
    }
    if (!m->movingFinished) return WaitForTurn();
    if (m->rewardedAd && Cells() > 0) {
        // Takes the first cell with a number on it. If the board has none, the checks below decide
        // what to do.
        for (int i = 0; i < Cells(); ++i) {
            if (BlockOf(m->allBlocks[static_cast<std::size_t>(i)]).number > 0) return TapCell(i);
        }
    }
    if (m->hasLost) {
        if (m->onDailyChallenge) return Tap(coins >= 8 && Chance(0.6) ? "9.6" : "10") && Emit("run 1");
        if (coins >= 3 && Chance(0.5)) return Tap("9.9") && Emit("run 0.3");
        return Tap(Chance(0.8) ? "9" : "10") && Emit("run 1");
    }
    if (Chance(0.02)) return Tap("11");  // undo
    return LegalPath(Chance(0.4)) && WaitForTurn();
}

bool Player::Event() {
    const MainScript* m = M();
    const bool atPlay = m && m->gameScreen == GameScreen::AtPlay;
    if (style_ == Style::PlaysWell) return GoodEvent();
    if (style_ == Style::WildFingers) {
        // Raw touches are kept for the board, so away from it the player mostly plays sensibly to
        // get into a level.
        if (!atPlay) return Chance(0.8) ? GoodEvent() : TapInContext();
        if (Chance(0.85)) return RawTouches();
        return Chance(0.5) ? LegalPath(Chance(0.5)) : Event(Style::Mixed);
    }
    return Event(Style::Mixed);
}

// The parameter is unnamed because it serves only to pick this overload; every call gets the mixed
// choice.
bool Player::Event(Style) {
    if (isPlayingWell_ && Chance(0.85)) return GoodEvent();
    const MainScript* m = M();
    const bool atPlay = m && m->gameScreen == GameScreen::AtPlay;
    const double k = Real(0, 1);
    if (k < 0.20) return TapInContext();
    if (k < 0.25) return Tap(Pick(kAllCodes));
    // At play 20 events in 100 follow the hint and 5 draw a long path. On other screens LegalPath
    // waits for either kind, so the whole share from 0.25 to 0.50 is waiting there.
    if (k < (atPlay ? 0.45 : 0.30)) return LegalPath(false);
    if (k < 0.50) return LegalPath(true);
    if (k < 0.56) return RandomWalk();
    if (k < 0.61) return PartialPath();
    if (k < 0.65) return LongPress();
    if (k < 0.72) return RawTouches();
    if (k < 0.77) return Key();
    if (k < 0.80) return Lifecycle();
    if (k < 0.92) return Wait();
    return Scenario();
}

// Compares the message alone: the detail, line and frame may shift as a script gets shorter.
bool IsSameFault(const std::optional<Fault>& fault, const std::string& message) {
    return fault && fault->message == message;
}

// The frames a `run` or `frames` line runs (as the simulator counts them), or 0 for any other.
long long WaitFrames(const std::string& line) {
    std::istringstream in(line);
    std::string command, extra;
    double amount = 0;
    // Accepts exactly a word and a number that is not negative, so "pref coins 5" gives 0 at its
    // second word and is not taken for a wait.
    if (!(in >> command >> amount) || (in >> extra) || amount < 0) return 0;
    if (command == "frames") return static_cast<long long>(amount);
    // Part of a frame counts as a whole one: 0.51 s is 30.6 frames and gives 31. The small
    // subtraction stops a rounding error from turning the 30 frames of 0.5 s into 31.
    if (command == "run") return static_cast<long long>(std::ceil(amount / (1.0 / 60.0) - 1e-9));
    return 0;
}

// The script with every run of waits after the first `pinned` lines written as one `frames`.
std::vector<std::string> JoinWaits(const std::vector<std::string>& script, std::size_t pinned) {
    // The pinned count must not exceed the size of the script; Shrink limits it first.
    std::vector<std::string> out(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(pinned));
    long long waiting = 0;
    for (std::size_t i = pinned; i < script.size(); ++i) {
        const long long frames = WaitFrames(script[i]);
        if (frames > 0) {
            waiting += frames;
            continue;
        }
        // The waits gathered so far are written before the line that ends them, so that line still
        // meets the game at the same frame.
        if (waiting > 0) out.push_back("frames " + std::to_string(waiting));
        waiting = 0;
        out.push_back(script[i]);
    }
    if (waiting > 0) out.push_back("frames " + std::to_string(waiting));
    return out;
}

}  // namespace

// Shortens a script in four steps: cut what follows the break, join waits, drop lines in ever
// smaller chunks, then halve the waits. A change stays only if a replay breaks with the same
// message. The time limit is checked between replays, so a running one is finished, and the best
// script so far is returned.
std::vector<std::string> Shrink(std::vector<std::string> script, const std::string& message, double seconds,
                                std::size_t pinned) {
    const auto start = Clock::now();
    // Whether the candidate still breaks the same way; if so it loses the lines after the break.
    auto isKept = [&](std::vector<std::string>& candidate) {
        const auto fault = Replay(candidate);
        if (!IsSameFault(fault, message)) return false;
        if (fault->line > 0 && static_cast<std::size_t>(fault->line) < candidate.size()) {
            candidate.resize(static_cast<std::size_t>(fault->line));
        }
        return true;
    };
    // Only the trimming matters here. If the fault does not come back the script stays as it is,
    // and Play finds that out with its own replay.
    isKept(script);
    // The trimming may have left fewer lines than were to be pinned, and the subtraction below
    // must not wrap around.
    pinned = std::min(pinned, script.size());
    // Waits one after another are one wait: `run 0.5`, `run 0.5` is `frames 60`.
    if (std::vector<std::string> joined = JoinWaits(script, pinned); joined.size() < script.size() && isKept(joined)) {
        script = std::move(joined);
    }
    // The chunk size comes from the script's length at this point and is then halved: 102 lines
    // with 2 pinned give 50, 25, 12, 6, 3 and 1.
    for (std::size_t chunk = std::max<std::size_t>(1, (script.size() - pinned) / 2);; chunk /= 2) {
        bool isChanged = true;
        while (isChanged) {
            isChanged = false;
            for (std::size_t at = pinned; at < script.size();) {
                if (SecondsSince(start) > seconds) return script;
                std::vector<std::string> candidate = script;
                candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(at),
                                candidate.begin() + static_cast<std::ptrdiff_t>(std::min(script.size(), at + chunk)));
                // After a cut the position stays, because the following lines have moved up into
                // it; only a failed cut moves on by a chunk.
                if (isKept(candidate)) {
                    script = std::move(candidate);
                    isChanged = true;
                } else {
                    at += chunk;
                }
            }
            // Chunks: one pass each; single lines: until no line can go.
            if (chunk > 1) break;
        }
        if (chunk == 1) break;
    }
    // Then each wait as short as it can be.
    for (std::size_t at = pinned; at < script.size(); ++at) {
        // Halves until the fault is lost: 40 frames go to 20 and 10, and if 10 fails, 20 stays,
        // with nothing between them tried. A "run" line becomes "frames" on its first success.
        for (long long frames = WaitFrames(script[at]); frames > 1;) {
            if (SecondsSince(start) > seconds) return script;
            std::vector<std::string> candidate = script;
            candidate[at] = "frames " + std::to_string(frames / 2);
            if (!isKept(candidate)) break;
            script = std::move(candidate);
            frames /= 2;
        }
    }
    return script;
}

std::string Describe(const Finding& f, std::uint32_t seed) {
    std::ostringstream out;
    // A reproduced finding shows the replay's fault, whose line and frame fit the shrunk script
    // printed below it; otherwise the session's own is shown.
    const Fault& shown = f.IsReproduced() ? *f.replayed : f.fault;
    // A finding of the player names its seed and session; a script replayed by hand has neither.
    if (f.session > 0) out << "seed " << seed << ", session " << f.session << ": ";
    out << shown.message << " (" << shown.detail << ")";
    if (f.times > 1) out << ", met " << f.times << " times";
    out << "\nreplay (" << f.shrunk.size() << " of the session's " << f.script.size() << " lines; ";
    if (f.IsReproduced()) {
        out << "breaks at line " << shown.line << ", frame " << shown.frame;
    } else {
        out << "NOT reproduced by a fresh simulator; the session broke at frame " << f.fault.frame;
    }
    out << "): build/frontends/headless/merge-trails-sim <<'EOF'\n";
    for (const std::string& line : f.shrunk) out << line << "\n";
    // The closing "state" line is added for the printed command and is not part of the line count
    // above.
    out << "state\nEOF\n";
    return out.str();
}

// Limits are checked between sessions, so a session or a shrink under way is finished even when
// the time is up. With seconds at zero or below only the events limit the run.
PlayReport Play(const PlayerOptions& options) {
    const auto start = Clock::now();
    PlayReport report;
    Player player(options.seed, options.style, options.isUsingDeveloperKeys);
    std::map<std::string, std::size_t> byMessage;
    long long lastProgress = 0;
    while (report.events < options.events && (options.seconds <= 0 || SecondsSince(start) < options.seconds)) {
        ++report.sessions;
        SessionEnd end = player.PlaySession(options.events - report.events, report.seen);
        report.events += end.events;
        // A refused line is reported apart from the faults; the last line of the script is the one
        // refused.
        if (!end.refused.empty()) {
            report.refused.push_back(end.refused + " (session " + std::to_string(report.sessions) + ", line: " +
                                     (end.script.empty() ? "" : end.script.back()) + ")");
            if (options.isStoppingAtFirstFault) break;
        }
        if (options.progress && report.events - lastProgress >= 100000) {
            lastProgress = report.events;
            options.progress(std::to_string(report.events) + " events, " + std::to_string(report.findings.size()) +
                             " faults, " + TwoDecimals(SecondsSince(start)) + " s");
        }
        if (!end.fault) continue;
        // After a fault the player starts afresh: the store may hold what caused it.
        player.ForgetStore();
        auto known = byMessage.find(end.fault->message);
        if (known != byMessage.end()) {
            // A known message is shrunk again only for a script at most half as long as the stored
            // one: against 200 lines, 100 will do and 101 will not.
            Finding& f = report.findings[known->second];
            ++f.times;
            // A shorter session that breaks the same way shrinks better.
            if (end.script.size() * 2 > f.script.size() || options.isStoppingAtFirstFault) continue;
        }
        Finding finding;
        finding.fault = *end.fault;
        finding.session = static_cast<int>(report.sessions);
        finding.script = end.script;
        if (options.progress) options.progress("found: " + finding.fault.message + " (" + finding.fault.detail + ")");
        // The 2 pins the "now" and "seed" lines that Preamble sends first, so every candidate runs
        // at the same time of day and with the same seed.
        finding.shrunk = Shrink(finding.script, finding.fault.message, options.shrinkSeconds, 2);
        finding.replayed = Replay(finding.shrunk);
        if (known != byMessage.end()) {
            // The count of meetings carries over, since the shorter finding takes the old one's
            // place in the report.
            finding.times = report.findings[known->second].times;
            if (finding.shrunk.size() < report.findings[known->second].shrunk.size()) report.findings[known->second] = finding;
        } else {
            // Holds an index into findings, which stays right because findings are appended or
            // replaced in place and not removed.
            byMessage[finding.fault.message] = report.findings.size();
            report.findings.push_back(finding);
        }
        if (options.isStoppingAtFirstFault) break;
    }
    report.seconds = SecondsSince(start);
    return report;
}

}  // namespace mt::play
