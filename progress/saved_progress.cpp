// Saved progress: the board in play written to the store, the boards put back after launch, the
// stored values checked before the game reads them, and what the app does when it is paused,
// comes back or quits.
#include <string>
#include <vector>

#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/daily_challenge.h"
#include "progress/attempt_seed.h"
#include "progress/attempts.h"

namespace mt {

namespace {

bool IsNonNegative(int v) { return v >= 0; }
bool IsFlag(int v) { return v == 0 || v == 1; }
// "dcLevelNum": a daily level index, or the "never built" default.
bool IsDailyLevel(int v) { return v == -5 || (v >= 0 && v < 10); }
// "LastLogin": a day of the year, or the "never" default.
bool IsLoginDay(int v) { return v == -10 || (v >= 1 && v <= 366); }

struct StoredRule {
    const char* key;
    int fallback;  // what the game writes when the key is absent
    bool (*isValid)(int);
};

// The keys the game reads whole at start-up, with the values it can have written there.
constexpr StoredRule kStoredRules[] = {
    {"lvl", 0, IsNonNegative},         {"scoreMem", 0, IsNonNegative}, {"coins", 0, IsNonNegative},
    {"dcLevelNum", -5, IsDailyLevel},  {"LastLogin", -10, IsLoginDay}, {"dcScore", 0, IsNonNegative},
    {"retryDC", 0, IsFlag},            {"rated", 0, IsFlag},           {"restarts", 0, IsNonNegative},
    {"rewads", 0, IsNonNegative},
};

}  // namespace

int MainScript::CheckStoredValue(const std::string& key, int fallback, bool isValid) {
    PrefStore& prefs = Prefs();
    const int value = prefs.GetInt(key);
    if (isValid || !prefs.HasKey(key)) return value;
    Log().Write("Stored " + key + " = " + std::to_string(value) + " is not a value the game writes: reset to " +
                std::to_string(fallback));
    prefs.SetInt(key, fallback);
    return fallback;
}

void MainScript::CheckStoredValues() {
    PrefStore& prefs = Prefs();
    for (const StoredRule& rule : kStoredRules) {
        CheckStoredValue(rule.key, rule.fallback, rule.isValid(prefs.GetInt(rule.key)));
    }
    for (int n = 0; n <= 9; ++n) {
        const std::string key = "dcHigh_" + std::to_string(n);
        CheckStoredValue(key, 0, prefs.GetInt(key) >= 0);
    }
}

void MainScript::SaveData() {
    // Until the saved boards are back (the second board build of a launch) nothing in play is
    // the player's: a save would wipe their board, their score and the day's challenge.
    if (loadCountCheck < 2) return;
    PrefStore& prefs = Prefs();
    const int dcLevel = dailyChallenge ? dailyChallenge->currentLevelNum : 0;
    prefs.SetInt("dcLevelNum", dcLevel);

    // While a turn resolves the board is half moved (movers on their way, passed cells not yet
    // emptied): the board and the points from before the turn are what the player can go on from.
    const bool isResolving = !movingFinished && !isResetPending && lastTurnPositions.size() == allBlocks.size();
    std::vector<int> numbers = lastTurnPositions;
    if (!isResolving) {
        numbers.clear();
        for (Cell* cell : allBlocks) numbers.push_back(BlockOf(cell).number);
    }
    int score = isResolving ? lastTurnScore : scores;

    if (onDailyChallenge) {
        const std::string best = "dcHigh_" + std::to_string(dcLevel);
        if (score > prefs.GetInt(best)) prefs.SetInt(best, score);
        prefs.SetInt("dcScore", score);
        for (std::size_t i = 0; i < numbers.size(); ++i) prefs.SetInt("D" + std::to_string(i), numbers[i]);
        if (attempts) attempts->Save(Attempts::Board::Daily);
        return;
    }
    if (levelNumber <= tutorialLevelsCount || !levelManager) return;
    LevelReader& levels = *levelManager;
    // Between a level's last stage and the next board the store holds the next level's start.
    if (levels.isLevelChanging) return;
    int stage = isResolving ? lastTurnStage : levels.currentStage;
    // A paid reset is under way: the level starts over, whatever a kill interrupts.
    if (isResetPending) {
        stage = 0;
        score = 0;
    }
    prefs.SetInt("stageAt", stage);
    prefs.SetInt("scoreMem", score);
    prefs.SetInt("lvl", levelNumber);
    if (attempts) attempts->Save(Attempts::Board::Level);
    for (std::size_t i = 0; i < numbers.size(); ++i) prefs.SetInt("L" + std::to_string(i), numbers[i]);
    for (int j = 0; j <= stage; ++j) {
        const bool isKept = !isResetPending && j < static_cast<int>(levels.stageTimes.size());
        prefs.SetInt("S" + std::to_string(j), isKept ? levels.stageTimes[static_cast<std::size_t>(j)] : 0);
    }
}

void MainScript::RestoreCell(Cell* cell, int value, const std::string& key) {
    blockScript& block = BlockOf(cell);
    if (value != 0 && !IsCellNumber(value)) {
        // Someone edited the store: an empty cell is better than a block the game cannot make.
        CheckStoredValue(key, 0, false);
        value = 0;
    }
    block.number = value;
    if (value == 0) {
        if (block.numText) block.numText->SetText("");
        ResetBlockColour(cell);
        return;
    }
    if (block.numText) block.numText->SetText(std::to_string(value));
    if (auto* sprite = cell->GetComponent<SpriteRenderer>()) sprite->color = FillColour(value);
    if (value > 4 && block.numText) block.numText->color = scene.numberTextLight;
}

void MainScript::RestoreBoard(const std::vector<Cell*>& cells, const char* prefix) {
    PrefStore& prefs = Prefs();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string key = prefix + std::to_string(i);
        // A stored 0 is a cell the player emptied: it stays empty, whatever the level text put
        // there. Only a cell the save never wrote keeps the board as it was built.
        if (prefs.HasKey(key)) RestoreCell(cells[i], prefs.GetInt(key), key);
    }
}

void MainScript::LoadData() {
    PrefStore& prefs = Prefs();
    ++loadCountCheck;
    if (loadCountCheck < 2) return;
    if (prefs.GetInt("dcScore") > 0) RestoreBoard(dcBlocks, "D");
    if (loadCountCheck != 2) return;
    // The daily board put back at launch goes on with its attempt (a board built fresh began one).
    if (attempts && prefs.GetInt("dcScore") > 0 && dailyChallenge) {
        attempts->Continue(Attempts::Board::Daily, DailyAttemptName(GetEngine().GetServices().clock.NowUtcMillis()));
    }
    if (levelNumber > tutorialLevelsCount) {
        if (isUpdate) {
            scores = 0;
        } else {
            // (Negative points are put right at start-up; a surplus past the stage's target is
            // real: one big merge can carry more than the next stage needs.)
            scores = prefs.GetInt("scoreMem");
            if (scores > 0) {
                RestoreBoard(allBlocks, "L");
                basesCompleted = 0;
            }
        }
        if (scene.scoreText) scene.scoreText->SetText(std::to_string(scores));
    }
    gameScreen = GameScreen::AtHome;
}

void MainScript::OnApplicationPause(bool isPaused) {
    if (isPaused) {
        // Drawn paths only exist between turns: while a turn resolves (or its stage hands over)
        // the cells it passed must stay taken, or the end of turn would leave their blocks.
        if (movingComplete && movingFinished) UndoMoves(true);
        SaveData();
        Prefs().Commit();  // on a phone the app may never come back
    } else if (gameScreen == GameScreen::AtHome && dailyChallenge) {
        dailyChallenge->NewDailyChallengeDayCheck(false);
    }
}

void MainScript::OnApplicationQuit() {
    SaveData();
    Prefs().Commit();
}

}  // namespace mt
