/*
 * Feeds script lines to a simulator and turns what it reports back into at most one fault. Run
 * passes a line on; while the simulator executes it, the frame and log observers call back into
 * the watcher, so a fault may already be set when Execute returns. Each checked frame is boiled
 * down to a small snapshot, and the rules about score, progress and hints compare it with the
 * snapshot of the frame before. A launch copies the store before the game touches it, and the
 * first frame at home compares that copy with what the game restored. The first fault ends the
 * session, and Replay does all this on a fresh watcher.
 */
#include "tests/play/watcher.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/engine.h"
#include "game/block_script.h"
#include "bootstrap/game.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "platform/pref_store.h"
#include "platform/utc_time.h"
#include "progress/daily_challenge.h"
#include "tests/play/board.h"

namespace mt::play {

namespace {

// Game time, in frames of 1/60 s.
constexpr long long kLongestTransition = 10 * 60;
// 3600 frames, one minute of game time.
constexpr long long kLongestResolution = 60 * 60;
// 300 frames, five seconds, counted from the frame in which the home screen is left.
constexpr long long kLongestWayToPlay = 5 * 60;
// 1073741824, the largest power of two a 32-bit int can hold.
constexpr int kLargestNumber = 1 << 30;
// Up to and including this level only the level number is compared after a relaunch, not the
// stage, score or board.
constexpr int kTutorialLevels = 5;

// n & (n - 1) clears the lowest set bit, so it is zero just for powers of two: 8 & 7 is 0 and
// passes, 6 & 5 is 4 and fails. 1 and negative numbers fall to n >= 2, and 0 stands for an empty
// cell.
bool IsBlockNumber(int n) { return n == 0 || (n >= 2 && n <= kLargestNumber && (n & (n - 1)) == 0); }

// A popup that does not exist counts as down, and so does one scaled below a tenth of its size.
bool IsUp(const SceneObject* popup) { return popup && popup->transform.localScale.x >= 0.1f; }

// A missing key yields `otherwise`, so callers pick a default that fits what the absence means to
// their check.
int Stored(const std::map<std::string, int>& store, const std::string& key, int otherwise = 0) {
    auto it = store.find(key);
    return it == store.end() ? otherwise : it->second;
}

std::string Words(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

// The first word of a script line.
std::string Command(const std::string& line) {
    // Without a '#' find gives npos, and substr then keeps the whole line.
    const std::string text = line.substr(0, line.find('#'));
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    // When no blank follows the word, npos - begin is still longer than the rest, and substr stops
    // at the end of the text.
    return text.substr(begin, text.find_first_of(" \t", begin) - begin);
}

// A log line with its numbers written as '#', so one fault reads the same each time.
std::string Normalised(const std::string& line) {
    // A run of digits becomes a single '#': "cell 12 at 3.5" reads "cell # at #.#". Numbers of
    // different lengths therefore give the same message, which is what faults are grouped by.
    std::string out;
    for (char c : line) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (out.empty() || out.back() != '#') out += '#';
        } else {
            out += c;
        }
    }
    return out;
}

// The merge cells on the drawn paths (every numbered cell after a path's first one), counting
// the live path too: no resolution that begins from these paths can merge more often.
int MergeCells(const MainScript& m) {
    // The first cell of a path is where it starts and merges into nothing, so it is skipped; a
    // combo segment continues a path, so its first cell counts.
    auto count = [](const std::vector<Cell*>& cells, bool skipFirst) {
        int n = 0;
        for (std::size_t i = skipFirst ? 1 : 0; i < cells.size(); ++i) n += BlockOf(cells[i]).number != 0 ? 1 : 0;
        return n;
    };
    // The live path may also stand as the last entry of completedPaths and is then counted twice.
    // That only loosens the upper bound.
    int merges = count(m.livePath, true);
    for (std::size_t i = 0; i < m.completedPaths.size(); ++i) {
        merges += count(m.completedPaths[i], true);
        if (i < m.allComboPaths.size()) {
            for (const auto& segment : m.allComboPaths[i]) merges += count(segment, false);
        }
    }
    return merges;
}

// The board in play row by row ("2 . 4 / . 2 ."; '.' an empty cell, '-' no cell there).
std::string BoardText(const MainScript& m) {
    // Rows are keyed by -y because a map iterates upward: the row with the largest y comes out
    // first.
    std::map<long, std::map<long, int>> rows;  // top row first
    long left = 0, right = 0;
    for (std::size_t i = 0; i < m.allBlocks.size(); ++i) {
        const GridPoint p = GridOf(m.allBlocks[i]);
        rows[-p.second][p.first] = BlockOf(m.allBlocks[i]).number;
        left = i == 0 ? p.first : std::min(left, p.first);
        right = i == 0 ? p.first : std::max(right, p.first);
    }
    std::string out;
    for (const auto& [y, row] : rows) {
        if (!out.empty()) out += " /";
        // The step of 2 relies on neighbouring columns lying two grid units apart: from left 0 to
        // right 4 it prints the columns 0, 2 and 4.
        for (long x = left; x <= right; x += 2) {
            auto it = row.find(x);
            out += " " + (it == row.end() ? std::string("-") : it->second == 0 ? std::string(".") : std::to_string(it->second));
        }
    }
    return out;
}

}  // namespace

// The state at the end of one frame, copied by value, so that the next frame can be compared with
// it after the game has moved on.
struct Watcher::Snapshot {
    GameScreen screen = GameScreen::Transitioning;
    bool transitioning = false;
    bool onDaily = false;
    bool movingFinished = true;
    std::size_t movers = 0;
    bool canUndo = false;
    bool hasLost = false;
    bool isRatePopupUp = false;
    int scores = 0;
    int stage = 0;
    int level = 0;
    int mergeCells = 0;
    // Either sign is enough: a turn counts as running until the flag is back and the last mover is
    // gone.
    bool IsResolving() const { return !movingFinished || movers > 0; }
};

// Both observers hold a bare `this`, so the watcher must stay where it was built; the deleted copy
// operations see to that.
Watcher::Watcher() : sim_(SimulatorOptions{}) {
    sim_.SetFrameObserver([this] { OnFrame(); });
    sim_.SetLogObserver([this](const std::string& line) { OnLogLine(line); });
}

// Defined here because unique_ptr needs the complete Snapshot to delete it, and the header only
// declares that type.
Watcher::~Watcher() = default;

MainScript* Watcher::Main() const {
    Game* game = sim_.GetGame();
    return game ? &game->Main() : nullptr;
}

// Once a fault is set or the game has quit, further lines are neither run nor counted. Blank and
// comment lines do count, so a fault's line matches its place in the script.
bool Watcher::Run(const std::string& line) {
    if (fault_ || hasQuit_) return false;
    ++lineNumber_;
    const std::string command = Command(line);
    const bool isLaunch = command == "relaunch" || (command == "start" && !sim_.GetGame());
    // Must come before Execute: the launch itself may write to the store, and the check needs what
    // was there beforehand.
    if (isLaunch) BeginLaunch();
    if (launch_ && command == "key") {
        // Noted before the line runs, since the frames it runs may already reach home and trigger
        // the restore check.
        if (line.find(" K") != std::string::npos) launch_->isLevelChanged = true;
        if (line.find(" R") != std::string::npos) launch_->isCoinsChanged = true;
    }
    // A store written by hand while the game restores it: nothing to compare against.
    if (command == "pref" && sim_.GetGame()) launch_.reset();
    bool isGoingOn = false;
    try {
        isGoingOn = sim_.Execute(line, lineNumber_, out_, err_);
    } catch (const std::exception& e) {
        // The message is normalised for grouping, while the detail keeps the line and the original
        // words. If a frame check failed earlier in this line, that fault stays.
        Fail("the app crashed: " + Normalised(e.what()), line + ": " + e.what());
        return false;
    }
    // The simulator's output is not used here; emptying it for each line keeps a long session from
    // piling it up.
    out_.str("");
    if (isLaunch && command == "relaunch") ++coverage_.relaunches;
    if (fault_) return false;
    if (!isGoingOn) {
        // Execute returns false both for a quit and for a refused line; the exit status tells them
        // apart. A fault was already handled above and takes precedence over both.
        if (sim_.ExitStatus() == 0) {
            hasQuit_ = true;
        } else {
            refused_ = err_.str();
        }
        return false;
    }
    return true;
}

// Forgets the previous frame and the running frame counts, or the jump from the old game's score
// and level to the new one's would be judged as play. The clock is kept as well because whether
// the daily challenge is still today's depends on the time of the launch.
void Watcher::BeginLaunch() {
    last_.reset();
    playAskedFrames_ = -1;
    transitionFrames_ = 0;
    resolutionFrames_ = 0;
    Launch launch;
    launch.store = sim_.Prefs().All();
    launch.utcMillis = sim_.GetEngine().GetServices().clock.NowUtcMillis();
    launch_ = std::move(launch);
}

// Keeps the first fault, as the checks of a frame run on after one has failed. OnFrame has already
// counted the frame being checked, hence the offset: a routine that fails after 120 finished
// frames is reported in frame 121.
void Watcher::Fail(std::string message, std::string detail) {
    if (fault_) return;
    // Outside the frame checks it broke during the frame that runs now (or, from a handler the
    // simulator calls, just before it).
    fault_ = Fault{std::move(message), std::move(detail), coverage_.frames + (isCheckingFrame_ ? 0 : 1), lineNumber_};
}

// Called only when the two numbers differ, so a stored 0 implies a block is shown. Stored 8 and
// shown 0 is a missing block, stored 8 and shown 4 another number.
void Watcher::FailCell(const std::string& board, std::size_t cell, int shown, int stored) {
    const char* how = stored == 0 ? ": a stored empty cell holds a block"
                      : shown == 0 ? ": a stored block is missing"
                                   : ": a block holds another number";
    Fail(board + how, "cell " + std::to_string(cell) + " holds " + std::to_string(shown) + ", stored " + std::to_string(stored));
}

void Watcher::OnLogLine(const std::string& line) {
    // The engine's words for a handler, callback or routine that threw.
    if (line.find(" failed: ") != std::string::npos) Fail("log: " + Normalised(line), line);
}

// Frames count even before a game exists, so frame numbers cover the whole session. The flag
// around CheckFrame tells Fail that the current frame is already included.
void Watcher::OnFrame() {
    ++coverage_.frames;
    MainScript* main = Main();
    if (!main || fault_) return;
    isCheckingFrame_ = true;
    CheckFrame(*main);
    isCheckingFrame_ = false;
}

// Board and paths are judged on this frame alone; score, progress and hint need a previous frame
// and are skipped on the first one after a launch. The snapshot is replaced last, so each check
// still sees the old one.
void Watcher::CheckFrame(MainScript& main) {
    const MainScript& m = main;
    // What a player sees, as every reader of the game sees it; the movers and the cells a turn
    // merges into are the turn engine's own.
    const GameSnapshot shown = sim_.GetGame()->Snapshot();
    Snapshot now;
    now.screen = shown.gameScreen;
    now.transitioning = shown.transitioning;
    now.onDaily = shown.onDailyChallenge;
    now.movingFinished = shown.movingFinished;
    now.movers = m.tempMovers.size();
    now.canUndo = shown.canUndo;
    now.hasLost = shown.hasLost;
    now.isRatePopupUp = IsUp(m.scene.ratePopup);
    now.scores = shown.scores;
    now.stage = shown.currentStage;
    now.level = shown.levelNumber;
    now.mergeCells = MergeCells(m);

    CheckBoard(shown);
    CheckPaths();
    if (last_) {
        CheckScore(*last_, now);
        CheckProgress(*last_, now);
        CheckHint(*last_, now);
    }
    if (launch_ && now.screen == GameScreen::AtHome) CheckRestore();
    if (last_) {
        *last_ = now;
    } else {
        last_ = std::make_unique<Snapshot>(now);
    }
}

void Watcher::CheckBoard(const GameSnapshot& shown) {
    for (std::size_t i = 0; i < shown.board.size(); ++i) {
        const int n = shown.board[i].number;
        if (!IsBlockNumber(n)) {
            Fail("a cell holds no block number", "cell " + std::to_string(i) + " holds " + std::to_string(n));
            return;
        }
        // Reached only by numbers that passed the check above, so a broken cell cannot distort the
        // coverage figure.
        coverage_.largestNumber = std::max(coverage_.largestNumber, n);
    }
    if (shown.scores < 0) return Fail("a negative score", "score " + std::to_string(shown.scores));
    if (shown.coins < 0) Fail("negative coins", "coins " + std::to_string(shown.coins));
}

void Watcher::CheckPaths() {
    const MainScript& m = *Main();
    auto describe = [&](const std::vector<Cell*>& cells) {
        std::vector<int> indices;
        for (const Cell* c : cells) indices.push_back(IndexOf(m, c));
        return Words(indices);
    };
    // A list of no cells or one cell is a chain.
    auto isChain = [&](const std::vector<Cell*>& cells) {
        for (std::size_t i = 1; i < cells.size(); ++i) {
            if (!AreNeighbours(cells[i - 1], cells[i])) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < m.completedPaths.size(); ++i) {
        // The path and its combo segments are joined before the test, so the steps from one piece
        // to the next must be between neighbours too.
        std::vector<Cell*> whole = m.completedPaths[i];
        if (i < m.allComboPaths.size()) {
            for (const auto& segment : m.allComboPaths[i]) whole.insert(whole.end(), segment.begin(), segment.end());
        }
        if (!isChain(whole)) return Fail("a path steps between cells that are no neighbours", "path " + describe(whole));
    }
    if (!isChain(m.livePath)) return Fail("a path steps between cells that are no neighbours", "live path " + describe(m.livePath));

    // The shape of the path lists the turn engine relies on.
    auto shape = [&](const char* what) { Fail(std::string("path lists: ") + what, "paths drawn: " + std::to_string(m.completedPaths.size())); };
    for (Cell* cell : m.livePath) {
        if (BlockOf(cell).isFree) return shape("a live path cell is free");
    }
    if (m.allComboPaths.size() != 14 || m.comboBlocks.size() != 14) return shape("slots are not 14");
    if (m.completedPaths.size() > 14) return shape("more than 14 paths");
    if (m.livePath.empty() && m.pathNumber != 0) return shape("a path number without a path");
    // While a turn resolves its paths are on their way; the rest holds between turns.
    if (!m.movingFinished || !m.tempMovers.empty()) return;
    // Each committed path has one start block. One path more is allowed, the snapshot of the live
    // path: with 2 start blocks there may be 2 or 3 paths.
    const std::size_t committed = m.startBlocks.size();
    if (m.completedPaths.size() < committed || m.completedPaths.size() > committed + 1) {
        return shape("start blocks and paths out of step");
    }
    if (m.completedPaths.size() == committed + 1 && m.livePath.empty()) return shape("a snapshot without a live path");
    for (std::size_t i = 0; i < committed; ++i) {
        const auto& path = m.completedPaths[i];
        // Comes first because front() and back() below need a path that is not empty.
        if (path.size() < 2) return shape("a committed path of one cell");
        if (path.front() != m.startBlocks[i]) return shape("start block not the path's first cell");
        if (BlockOf(path.back()).number == 0) return shape("a committed path ends on an empty cell");
        if (!BlockOf(path.front()).isPathStart) return shape("a path start not marked");
    }
}

// During a turn the number of score rises is limited; between turns the score may change only for
// one of the listed reasons. The frame in which a turn ends still belongs to the turn, so its last
// points are not taken for stray ones.
void Watcher::CheckScore(const Snapshot& before, const Snapshot& now) {
    const bool wasResolving = before.IsResolving(), isResolving = now.IsResolving();
    if (!wasResolving && isResolving) {
        // Paths may change within the frame that starts the turn, so the cells of both frames are
        // added up. The limit is generous: 3 before and 3 now allow 6 rises, and the seventh
        // fails.
        resolutionMerges_ = before.mergeCells + now.mergeCells;
        resolutionRises_ = 0;
    }
    if (wasResolving && !isResolving) ++coverage_.turns;
    if (now.scores == before.scores) return;
    if (wasResolving || isResolving) {
        // Counts frames in which the score rose, not points: two merges scored in one frame are
        // one rise. A falling score is ignored here.
        if (now.scores > before.scores && ++resolutionRises_ > resolutionMerges_) {
            Fail("scored twice", "the score rose " + std::to_string(resolutionRises_) + " times in a turn of " +
                                     std::to_string(resolutionMerges_) + " merges, now " + std::to_string(now.scores));
        }
        return;
    }
    const bool isStage = now.stage != before.stage;
    // An undo that has been used shows as canUndo going from true to false.
    const bool isUndo = before.canUndo && !now.canUndo;
    const bool isZeroed = now.scores == 0;
    const bool isBoardSwitch = now.onDaily != before.onDaily ||
                               (now.screen == GameScreen::AtHome) != (before.screen == GameScreen::AtHome);
    if (isStage || isUndo || isZeroed || isBoardSwitch) return;
    Fail("scored without its merge", "score " + std::to_string(before.scores) + " -> " + std::to_string(now.scores));
}

// The coverage counters react to a change between two frames, so a state that lasts is counted
// once. The three time limits count frames in a row and start over when the state ends.
void Watcher::CheckProgress(const Snapshot& before, const Snapshot& now) {
    if (now.stage > before.stage) ++coverage_.stages;
    if (now.level == before.level + 1 && before.screen == GameScreen::AtPlay) ++coverage_.levels;
    if (now.onDaily && !before.onDaily) ++coverage_.dailyPlays;
    if (now.onDaily && now.hasLost && !before.hasLost) ++coverage_.dailyEnds;

    const bool isInTransition = now.screen == GameScreen::Transitioning || now.transitioning;
    transitionFrames_ = isInTransition ? transitionFrames_ + 1 : 0;
    // Fails on the 601st frame in a row.
    if (transitionFrames_ > kLongestTransition) {
        Fail("stuck in a transition", std::string("screen ") + ToString(now.screen) +
                                          (now.transitioning ? ", transitioning" : ""));
    }
    // Play (or the daily challenge) asked for on the home screen is there in a few seconds.
    const bool isPlayAsked = before.screen == GameScreen::AtHome &&
                             ((now.screen == GameScreen::Transitioning) || (now.transitioning && !before.transitioning));
    // Order matters: the count starts, then stops if play is already there, and only then grows.
    // The asking frame itself counts as 1, so the 301st frame without play fails.
    if (isPlayAsked) playAskedFrames_ = 0;
    if (playAskedFrames_ >= 0 && now.screen == GameScreen::AtPlay) playAskedFrames_ = -1;
    if (playAskedFrames_ >= 0 && ++playAskedFrames_ > kLongestWayToPlay) {
        playAskedFrames_ = -1;
        Fail("play never began", std::string("screen ") + ToString(now.screen));
    }
    // The rate popup holds the next board back until it is closed: that is a way forward.
    const bool isTurnWaiting = !now.movingFinished && !now.isRatePopupUp;
    resolutionFrames_ = isTurnWaiting ? resolutionFrames_ + 1 : 0;
    if (resolutionFrames_ > kLongestResolution) Fail("a turn never ends", "resolving for a minute");
}

// Runs only in the frame in which a turn ends. Wherever the hint may be out of date or the board
// partly taken, it returns without a verdict.
void Watcher::CheckHint(const Snapshot& before, const Snapshot& now) {
    // Right after a turn the move search has just looked at the whole free board: the pair it
    // offers as a hint must have a route.
    if (!(before.IsResolving() && !now.IsResolving())) return;
    const MainScript& m = *Main();
    if (m.gameScreen != GameScreen::AtPlay || m.hasLost || !m.isLegalMove || m.shakeTiles.size() < 2) return;
    // Drawn paths occupy cells, so a missing route would say nothing about the hint.
    if (!m.livePath.empty() || !m.completedPaths.empty()) return;
    Cell* a = m.shakeTiles[1];
    Cell* b = m.shakeTiles[0];
    // The tiles may belong to cells outside the board in play, or be one cell twice.
    if (IndexOf(m, a) < 0 || IndexOf(m, b) < 0 || a == b) return;
    const blockScript& x = BlockOf(a);
    const blockScript& y = BlockOf(b);
    // Only two free blocks with the same number are a pair worth routing.
    if (x.number == 0 || x.number != y.number || !x.isFree || !y.isFree) return;
    // A route holds at least its two end cells, so anything shorter means none was found.
    if (Route(m, a, b).size() < 2) {
        Fail("the hint pair has no route", "cells " + std::to_string(IndexOf(m, a)) + " and " + std::to_string(IndexOf(m, b)) +
                                               " on the board " + BoardText(m));
    }
}

void Watcher::CheckRestore() {
    // Copied and cleared first, so the check runs once per launch, whichever return it takes.
    const Launch launch = *launch_;
    launch_.reset();
    const MainScript& m = *Main();
    Game& game = *sim_.GetGame();
    const auto& store = launch.store;
    if (!launch.isLevelChanged) {
        const int level = Stored(store, "lvl");
        if (m.levelNumber != level) {
            return Fail("restored level differs", "level " + std::to_string(m.levelNumber) + ", stored " + std::to_string(level));
        }
        if (level > kTutorialLevels && Stored(store, "update") == 8) {
            const int stage = Stored(store, "stageAt");
            if (game.Levels().currentStage != stage) {
                return Fail("restored stage differs", "stage " + std::to_string(game.Levels().currentStage) +
                                                          ", stored " + std::to_string(stage));
            }
            const int score = Stored(store, "scoreMem");
            if (m.scores != score) {
                return Fail("restored score differs", "score " + std::to_string(m.scores) + ", stored " + std::to_string(score));
            }
            // With a stored score of 0 the board is not compared.
            if (score > 0) {
                for (std::size_t i = 0; i < m.allBlocks.size(); ++i) {
                    const std::string key = "L" + std::to_string(i);
                    // Cells without a stored entry are skipped rather than read as empty.
                    if (!store.count(key)) continue;
                    const int n = BlockOf(m.allBlocks[i]).number;
                    if (n != store.at(key)) return FailCell("restored board differs", i, n, store.at(key));
                }
            }
        }
    }
    // The daily board, when the stored one is still today's challenge.
    const DailyChallenge& daily = game.Daily();
    // Due when the stored level is not the day's, or the last visit is more than four days back. A
    // smaller day of the year means New Year has passed: last visit on day 364, now day 2, gives
    // 367 - 364 = 3, not due; day 4 gives 5, due. Without a stored visit the default -10 makes the
    // gap at least 11.
    auto isDue = [&](std::int64_t when) {
        const int today = daily.TodaysLevel(daily.DayCounter(when));
        const int a = ToUtc(when).dayOfYear;
        const int b = Stored(store, "LastLogin", -10);
        const int wrapped = a < b ? a + 365 : a;
        return Stored(store, "dcLevelNum", -5) != today || wrapped - b > 4;
    };
    const std::int64_t nowMillis = sim_.GetEngine().GetServices().clock.NowUtcMillis();
    // Both times must agree, because the challenge day may turn between the launch and the first
    // frame at home, for instance from 06:59:59 to 07:00:01 UTC; the game may then rightly have
    // replaced the board.
    if (Stored(store, "dcScore") > 0 && !isDue(launch.utcMillis) && !isDue(nowMillis)) {
        for (std::size_t i = 0; i < m.dcBlocks.size(); ++i) {
            const std::string key = "D" + std::to_string(i);
            if (!store.count(key)) continue;
            const int n = BlockOf(m.dcBlocks[i]).number;
            if (n != store.at(key)) return FailCell("restored daily board differs", i, n, store.at(key));
        }
    }
    // Compares the text the player sees on the chest, so a right amount shown wrongly fails too.
    // Without a stored entry it must read "0".
    if (!launch.isCoinsChanged && m.scene.chestText) {
        const std::string coins = std::to_string(Stored(store, "coins"));
        if (m.scene.chestText->Text() != coins) {
            return Fail("restored coins differ", "chest shows " + m.scene.chestText->Text() + ", stored " + coins);
        }
    }
    // Only a stored 1 means on, so a missing key expects the day theme.
    if (m.isNightMode != (Stored(store, "dmIsOn") == 1)) {
        return Fail("restored night theme differs", std::string("night theme ") + (m.isNightMode ? "on" : "off"));
    }
    // The key has the opposite sense: a stored 1 means off, and a missing key expects sound.
    if (m.isSoundOn != (Stored(store, "soundOff") != 1)) {
        return Fail("restored sound differs", std::string("sound ") + (m.isSoundOn ? "on" : "off"));
    }
}

std::optional<Fault> Replay(const std::vector<std::string>& script) {
    Watcher watcher;
    for (const std::string& line : script) {
        // Run returns false for a fault, a quit and a refused line alike; only the first leaves
        // something in Broken, which is copied out before the watcher is destroyed.
        if (!watcher.Run(line)) break;
    }
    return watcher.Broken();
}

}  // namespace mt::play
