// The daily challenge: the day's level, its board, and its start, retry and return.
#include "progress/daily_challenge.h"

#include <cmath>
#include <string>

#include "game/block_script.h"
#include "game/level_document.h"
#include "game/main_script.h"
#include "progress/attempt_seed.h"
#include "progress/attempts.h"
#include "platform/utc_time.h"
#include "scene/addresses.h"

namespace mt {

namespace {

// Turns the UTC clock into a day counter and a level index, builds that level's board out of
// pooled cells, and moves play onto that board and back. Update makes the first build shortly
// after launch through the day check, which compares stored values with today's and either deals a
// new board or rebuilds the saved one. Starting and returning are timed routines that swap the
// controller's allBlocks, score source and random source between the two boards. The stored
// "dcScore" links the steps: 0 means a fresh deal, anything above it a board to restore.
constexpr std::int64_t kMillisPerHour = 3'600'000;
// Day 0 of the day counter: 26 January 2020, 00:00 UTC.
constexpr std::int64_t kBeginDailyDate = 18'287LL * kMillisPerDay;

// The challenge day turns at 07:00 UTC.
std::int64_t ChallengeClock(std::int64_t nowUtcMillis) { return nowUtcMillis - 7 * kMillisPerHour; }

// Every playable child of a board (its tap collider is on), in order.
std::vector<Cell*> PlayableCells(SceneObject* board) {
    // A null board gives an empty list, and a child without a collider is left out like one whose
    // collider is off.
    std::vector<Cell*> cells;
    if (!board) return cells;
    for (SceneObject* child : board->Children()) {
        auto* collider = child->GetComponent<BoxCollider2D>();
        if (collider && collider->enabled) cells.push_back(child);
    }
    return cells;
}

}  // namespace

MainScript& DailyChallenge::Main() const {
    if (!main) throw std::logic_error("daily challenge has no controller");
    return *main;
}

std::int64_t DailyChallenge::Now() const { return GetEngine().GetServices().clock.NowUtcMillis(); }

void DailyChallenge::Start() {
    numberOfDailyChallenges = 10;
    dcAppearsLvl = 10;
    // Resting place of the miniature, also the target of the move home in DailyChallengeReturn.
    startPos = {-2.3f, -10.34f, 0.27f};
    beginDailyDate = kBeginDailyDate;
    dataLines = SplitLines(dcLevelDoc);
    // Grid cell sizes for the miniature and for full-size play; Update blends between them.
    startVal = 0.25f;
    endVal = 1;
    duration = 0.6f;
    DailyChallengeAppear();
}

void DailyChallenge::Update() {
    MainScript& m = Main();
    const float dt = static_cast<float>(GetEngine().DeltaTime());
    if (tweening) {
        tweenTimer += dt;
        if (tweenTimer > duration) {
            // Clamped so the last step lands exactly on the end size instead of overshooting it.
            tweenTimer = duration;
            tweening = false;
        }
        // The flag picks the direction, so both routines set it before they start the tween. Going
        // in, 0.3 s of 0.6 s gives 0.25 + 0.75 * 0.5 = 0.625; coming back runs from 1 down to
        // 0.25.
        const float s = m.onDailyChallenge ? startVal : endVal;
        const float e = m.onDailyChallenge ? endVal : startVal;
        const float size = s + (e - s) * tweenTimer / duration;
        if (auto* grid = level ? level->GetComponent<GridLayout>() : nullptr) grid->cellSize = {size, size};
    }
    // The first build waits for about 0.05 s of frame time, then dcMiniCreated keeps it from
    // running again.
    if (timer < 0.05f) {
        timer += dt;
    } else if (!dcMiniCreated) {
        NewDailyChallengeDayCheck(true);
        dcMiniCreated = true;
    }
    if (GetEngine().GetInput().GetKeyDown(Key::G)) m.OnApplicationPause(true);
}

void DailyChallenge::DailyChallengeAppear() {
    MainScript& m = Main();
    // Either the level in memory or the stored one is enough; below 10 in both, the object stays
    // where it is.
    if (m.levelNumber >= dcAppearsLvl || m.Prefs().GetInt("lvl") >= dcAppearsLvl) {
        Object().transform.localPosition = startPos;
    }
}

int DailyChallenge::DayCounter(std::int64_t nowUtcMillis) const {
    const double days = static_cast<double>(ChallengeClock(nowUtcMillis) - beginDailyDate) /
                        static_cast<double>(kMillisPerDay);
    // Floored, not truncated, so a time just before day 0 gives -1 rather than 0. With the 07:00
    // turn, 27 January 2020 at 06:59 UTC is still day 0 and at 07:00 becomes day 1.
    return static_cast<int>(std::floor(days));
}

int DailyChallenge::TodaysLevel(int counter) const {
    if (numberOfDailyChallenges <= 0) return 0;
    // A clock set before the first challenge day counts backwards: play level 0 then.
    if (counter < 0) return 0;
    // The levels repeat in order: with 10 of them, day 23 plays level 3 and day 30 starts again at
    // level 0.
    return counter % numberOfDailyChallenges;
}

void DailyChallenge::ClearBoardCells() {
    MainScript& m = Main();
    for (Cell* cell : m.dcBlocks) {
        m.ResetBlockColour(cell);
        blockScript& block = BlockOf(cell);
        block.isFree = true;
        block.number = 0;
        block.isPathStart = false;
        block.isPathEnd = false;
        if (block.numText) block.numText->SetText("");
    }
}

void DailyChallenge::NewDailyChallengeDayCheck(bool initialise) {
    MainScript& m = Main();
    PrefStore& prefs = m.Prefs();
    const std::int64_t now = Now();
    const int a = ToUtc(now).dayOfYear;
    const int b = prefs.GetInt("LastLogin");
    dailyChallengeNum = DayCounter(now);
    currentLevelNum = prefs.GetInt("dcLevelNum");
    m.Log().Write("DCN: " + std::to_string(dailyChallengeNum));
    m.Log().Write("CLN: " + std::to_string(currentLevelNum));
    // Carries the day of the year over New Year: a last new challenge on day 364 and today as day
    // 2 compare as 367 - 364 = 3.
    const int wrapped = a < b ? a + 365 : a;
    // The level index alone would miss an absence of exactly ten days, which lands on the same
    // level, so a gap of more than 4 days also counts as due.
    const bool isDue = currentLevelNum != TodaysLevel(dailyChallengeNum) || wrapped - b > 4;
    if (isDue) {
        m.Log().Write("NEW DC!");
        prefs.SetInt("LastLogin", a);
        // Must be zeroed before CreateLevel, which takes a score of 0 as the sign to deal the
        // document's numbers and begin a new attempt.
        prefs.SetInt("dcScore", 0);
        prefs.SetInt("retryDC", 0);
        // Runs before the list is emptied, since it finds the cells to clean through dcBlocks.
        ClearBoardCells();
        m.dcBlocks.clear();
        CreateLevel();
    } else if (initialise) {
        CreateLevel();
    }
}

void DailyChallenge::CreateLevel() {
    MainScript& m = Main();
    PrefStore& prefs = m.Prefs();
    currentLevelNum = TodaysLevel(DayCounter(Now()));
    prefs.SetInt("dcLevelNum", currentLevelNum);

    const int header = FindHeaderLine(dataLines, currentLevelNum);
    const std::size_t first = header < 0 ? 0 : static_cast<std::size_t>(header) + 1;
    if (level && dcPool) {
        // Reparenting takes the child out of the board, so the next one moves up to index 0; the
        // count is read once, before it starts to shrink.
        for (int n = level->ChildCount(); n > 0; --n) level->Child(0)->SetParent(dcPool, true);
    }
    const bool isFresh = prefs.GetInt("dcScore") == 0;
    if (isFresh && m.attempts) m.attempts->Begin(Attempts::Board::Daily, DailyAttemptName(Now()));
    for (std::size_t j = 0; j < 10; ++j) {
        if (first + j >= dataLines.size()) break;
        std::vector<std::string> tokens = SplitRowTokens(dataLines[first + j]);
        if (tokens.empty() || tokens.front().empty()) break;
        // The row's last token is not a cell, so it goes before the column count is taken.
        tokens.pop_back();
        if (j == 0) {
            if (auto* grid = level ? level->GetComponent<GridLayout>() : nullptr) {
                grid->columns = static_cast<int>(tokens.size());
            }
        }
        for (const std::string& token : tokens) {
            // Index 0 is a new cell on each pass because SetParent below moves the previous one
            // out of the pool.
            SceneObject* cell = dcPool ? dcPool->Child(0) : nullptr;
            if (!cell) throw std::out_of_range("the daily cell pool is empty");
            blockScript& block = BlockOf(cell);
            if (token == "---") {
                block.Hide();
            } else {
                block.Show();
                const int n = ParseCellNumber(token);
                // With a saved score the numbers are left out here; LoadData puts the stored ones
                // in.
                if (n > 0 && isFresh) block.SetNumber(n);
                // Position in this list is the cell's save key: RestoreBoard reads "D0", "D1" and
                // so on by index here, while SaveData writes them by index in allBlocks. Both
                // lists must hold the same cells in the same order.
                m.dcBlocks.push_back(cell);
            }
            cell->SetParent(level, true);
        }
    }
    // Called once the list is full, because it restores into dcBlocks. It also counts board
    // builds, and restores nothing until the second one of a launch.
    m.LoadData();
}

Routine DailyChallenge::DailyChallengeStart() {
    MainScript& m = Main();
    Engine& engine = GetEngine();
    SceneTweens& tw = engine.Tween();
    m.scores = m.Prefs().GetInt("dcScore");
    m.onDailyChallenge = true;
    // The daily board's attempt is the one in play now.
    if (m.attempts) m.attempts->For(Attempts::Board::Daily);
    engine.TweenCore().Pause(tween_id::kMiniPlay);
    // Flattens the level board's cells while allBlocks still lists them; the next line replaces
    // the list.
    for (Cell* cell : m.allBlocks) tw.Scale(*cell, Vec3{blockScript::kCellScale, 0, blockScript::kCellScale}, 0.2);
    m.allBlocks = PlayableCells(level);
    // The level board's last turn is not this board's to undo.
    m.canUndo = false;
    m.lastTurnPositions.clear();
    tw.Move(Object(), {0, 0, 0}, 0.6);
    tw.Rotate(Object(), {0, 0, 0}, 0.6);
    if (auto* frame = Object().GetComponentInChildren<CanvasGroup>()) tw.Fade(*frame, 0, 0.3);
    if (miniPlayTriangle) tw.Scale(*miniPlayTriangle, 0, 0.1);
    tweenTimer = 0;
    tweening = true;
    if (level) {
        for (SceneObject* child : level->Children()) {
            tw.Scale(*child, blockScript::kCellScale, 0.6).SetDelay(0.15);
            if (auto* block = child->GetComponent<blockScript>(); block && block->numText) {
                tw.Scale(block->numText->Object(), 1, 0.6).SetDelay(0.2);
            }
        }
    }
    co_await WaitSeconds{0.02};
    m.PlayBegins();
    // Together with the 0.02 s above this outlasts the label tweens (0.2 s delay + 0.6 s), so the
    // text is laid out at its final scale.
    co_await WaitSeconds{0.8};
    if (level) {
        for (SceneObject* child : level->Children()) {
            if (auto* block = child->GetComponent<blockScript>(); block && block->numText) block->numText->ForceLayout();
        }
        if (auto* group = level->GetComponent<SortingGroup>()) group->sortingOrder = -1;
    }
}

void DailyChallenge::DailyChallengeReset() {
    MainScript& m = Main();
    // The paths drawn on the old board go with it.
    m.UndoMoves(true);
    m.Prefs().SetInt("dcScore", 0);
    // SaveData below writes "dcScore" from this field, so the old score left here would undo the
    // reset of the stored one.
    m.scores = 0;
    if (m.scene.scoreText) m.scene.scoreText->SetText("0");
    ClearBoardCells();
    if (m.attempts) m.attempts->Begin(Attempts::Board::Daily, DailyAttemptName(Now()));
    // A paid retry cannot be undone back to the challenge it replaced.
    m.canUndo = false;
    // Emptying this also makes SaveData store the cleared cells: while a turn resolves it would
    // otherwise write the numbers from before that turn.
    m.lastTurnPositions.clear();
    // The retry is paid: a kill from here on finds the challenge started over.
    m.SaveData();
    // Like a tap on play: no tap and no back key until play has begun again (the way home or a
    // second retry would cross this one's start).
    m.transitioning = true;
    m.PlayBegins();
}

Routine DailyChallenge::DailyChallengeReturn() {
    MainScript& m = Main();
    SceneTweens& tw = GetEngine().Tween();
    if (auto* group = level ? level->GetComponent<SortingGroup>() : nullptr) group->sortingOrder = 1;
    m.ClearForNextLevel();
    m.onDailyChallenge = false;
    if (m.attempts) m.attempts->For(Attempts::Board::Level);
    m.HideChest(false);
    if (auto* collider = Object().GetComponent<BoxCollider2D>()) collider->enabled = true;
    // From here input and saving work on the level board's cells again, matching the flag and
    // random source switched above.
    m.allBlocks = PlayableCells(m.scene.level);
    if (m.scene.retryDailyButton) tw.Scale(*m.scene.retryDailyButton, 0, 0.2);
    co_await WaitSeconds{0.1};
    for (Cell* cell : m.allBlocks) tw.Scale(*cell, blockScript::kCellScale, 0.2);
    tw.LocalMove(Object(), startPos, 0.6);
    tw.Rotate(Object(), {0, 0, 15}, 0.6);
    if (auto* frame = Object().GetComponentInChildren<CanvasGroup>()) tw.Fade(*frame, 1, 0.3);
    if (miniPlayTriangle) tw.Scale(*miniPlayTriangle, 0.2f, 0.3).SetDelay(0.2);
    tweenTimer = 0;
    tweening = true;
    if (level) {
        for (SceneObject* child : level->Children()) {
            tw.Scale(*child, 0.2f, 0.6).SetDelay(0.05);
            if (auto* block = child->GetComponent<blockScript>(); block && block->numText) {
                tw.Scale(block->numText->Object(), 0, 0.6);
            }
        }
    }
    m.dcBlocks = PlayableCells(level);
    // Longer than the triangle's 0.2 s delay plus 0.3 s scaling, so the paused tween resumes after
    // that has ended.
    co_await WaitSeconds{0.6};
    GetEngine().TweenCore().Play(tween_id::kMiniPlay);
    co_await WaitSeconds{0.2};
    m.BackToMenuAction();
}

void DailyChallenge::StartDC() { GetEngine().StartRoutine(DailyChallengeStart(), this); }
void DailyChallenge::DCReturn() { GetEngine().StartRoutine(DailyChallengeReturn(), this); }

float DailyChallenge::TimeTillNewDC(std::int64_t nowUtcMillis) {
    const std::int64_t t = ChallengeClock(nowUtcMillis);
    // Midnight on the shifted clock is 07:00 UTC. At 06:00 UTC the shifted time is 23:00, giving 1
    // hour; at 07:00 exactly the answer is 24, not 0.
    const std::int64_t nextMidnight = StartOfUtcDay(t) + kMillisPerDay;
    return static_cast<float>(static_cast<double>(nextMidnight - t) / static_cast<double>(kMillisPerHour));
}

}  // namespace mt
