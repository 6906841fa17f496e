/*
 * Turns the text of the level document into a playable board. Start splits the text into lines,
 * which every later lookup searches, and finds the controller that holds the game state.
 * CreateLevel picks the stage, has the controller clear the old level, reads the level's header
 * for its targets, then moves cells from the pool to the board row by row. Cells are reused, so
 * the old board has to return to the pool before the new rows draw on it.
 */
#include "game/level_reader.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "game/block_script.h"
#include "game/level_document.h"
#include "game/main_script.h"
#include "scene/addresses.h"

namespace mt {

namespace {
constexpr Color kStarLit{1, 0.92f, 0.016f, 1};
}

// Turns a missing controller into an exception at the point of use: Start leaves the pointer as it
// was when no object is tagged "main".
MainScript& LevelReader::Main() const {
    if (!main) throw std::logic_error("level reader has no controller");
    return *main;
}

void LevelReader::Start() {
    if (SceneObject* controller = GetEngine().FindWithTag("main")) {
        main = controller->GetComponent<MainScript>();
    }
    dataLines = SplitLines(levelDoc);
    levelsCount = CountLevels(dataLines);
    GetEngine().Log().Write("Total: " + std::to_string(levelsCount) + " levels!");
}

// Stages before the last aim at 200, 400, 600 and so on. The last one takes lastStageTarget,
// unless that is 0, when it follows the same steps: the last of 3 stages then aims at 600.
void LevelReader::SetStageTarget() {
    MainScript& m = Main();
    if (currentStage < stages - 1 || (stages > 0 && lastStageTarget == 0)) {
        m.targetScore = currentStage * 200 + 200;
    } else {
        m.targetScore = lastStageTarget;
    }
}

void LevelReader::ChangeBGCol() {
    MainScript& m = Main();
    if (m.scene.dayBGCols.empty()) throw std::logic_error("no background colours");
    const int count = static_cast<int>(m.scene.dayBGCols.size());
    const int i = levelNum % count;  // a negative level number has no colour: at() refuses it
    m.newBGDayCol = m.scene.dayBGCols.at(static_cast<std::size_t>(i < 0 ? count : i));
    // The night list shares the day list's index, so it needs an entry for each day colour in use;
    // at() throws otherwise.
    m.newBGNightCol = m.scene.nightBGCols.at(static_cast<std::size_t>(i < 0 ? count : i));
    if (!m.scene.newBG) return;
    if (auto* sprite = m.scene.newBG->GetComponent<SpriteRenderer>()) {
        m.Tween().ColorTo(*sprite, m.isNightMode ? m.newBGNightCol : m.newBGDayCol, 0.2);
    }
}

bool LevelReader::BuildRow(const std::string& line, bool isFirstRow) {
    MainScript& m = Main();
    std::vector<std::string> tokens = SplitRowTokens(line);
    if (tokens.empty() || tokens.front().empty()) return false;
    tokens.pop_back();  // every row line ends with one blank: its last token is the empty one
    if (isFirstRow) {
        if (auto* grid = level ? level->GetComponent<GridLayout>() : nullptr) {
            // The first row alone sets the grid's width, so later rows need as many tokens or
            // their cells shift. "2 --- 4 " gives three columns once the empty last token is gone.
            grid->columns = static_cast<int>(tokens.size());
        }
    }
    for (const std::string& token : tokens) {
        // Child 0 is a new cell on each pass because the SetParent below takes the previous one
        // out of the pool.
        SceneObject* cell = pool ? pool->Child(0) : nullptr;
        if (!cell) throw std::out_of_range("the cell pool is empty");
        blockScript& block = BlockOf(cell);
        block.Clean();
        if (token == "---") {
            // A hidden cell still joins the board to hold its place in the grid, but stays out of
            // allBlocks, so code that walks the playable cells does not meet it.
            block.Hide();
        } else {
            block.Show();
            const int n = ParseCellNumber(token);
            if (n > 0) block.SetNumber(n);
            m.allBlocks.push_back(cell);
        }
        cell->SetParent(level, true);
    }
    return true;
}

void LevelReader::CreateLevel() {
    MainScript& m = Main();
    PrefStore& prefs = m.Prefs();
    isLevelChanging = false;
    currentStage = 0;
    // Only a launch or a return home resumes a stored stage, and not on the first launch of a new
    // version; any other build starts at stage 0.
    if (m.initialise && prefs.HasKey("stageAt") && !m.isUpdate) {
        // A stage the level has (a stored stage past the last could never be completed).
        const int stored = prefs.GetInt("stageAt");
        currentStage = m.CheckStoredValue("stageAt", 0, stored >= 0 && stored < StagesOf(levelNum));
    }
    // Resuming at stage 2 reads S0, S1 and S2; a missing time counts as 0.
    for (int i = 0; i <= currentStage; ++i) {
        const std::string key = "S" + std::to_string(i);
        stageTimes.push_back(prefs.HasKey(key) ? m.CheckStoredValue(key, 0, prefs.GetInt(key) >= 0) : 0);
    }
    // Must come before the rows are built: it empties allBlocks, which BuildRow appends to, and
    // zeroes the score that LoadData may restore.
    m.ClearForNextLevel();
    // Up to here levelNum is the player's level number, which the background colour follows. The
    // mapping below replaces it with the document's number, and levelNumber keeps the player's.
    m.levelNumber = levelNum;
    ChangeBGCol();
    levelNum = MapLevelNumber(levelNum, levelsCount, m.tutorialLevelsCount);

    // The header of level levelNum and the rows after it.
    const int header = FindHeaderLine(dataLines, levelNum);
    if (header < 0) throw std::out_of_range("level " + std::to_string(levelNum) + " is not in the document");
    levelInfo = SplitHeaderFields(dataLines.at(static_cast<std::size_t>(header)));
    const int divisor = ParseIntOrZero(levelInfo.size() > 1 ? levelInfo[1] : "");
    const int fixedTarget = ParseIntOrZero(levelInfo.size() > 2 ? levelInfo[2] : "");

    // With the 5 tutorial levels set at start-up, levels up to 10 have one stage and take their
    // target from the header's third field; level 11 is the first with a computed total.
    if (m.levelNumber < m.tutorialLevelsCount + 6) {
        stages = 1;
        m.targetScore = fixedTarget;
        lastStageTarget = fixedTarget;
        if (levelNum == 4) {
            GetEngine().TweenCore().Play(tween_id::kTip);
            if (tip_1) m.Tween().Scale(*tip_1, 1, 0.4);
            tipActive = true;
        }
    } else {
        const int total = StageTargetTotal(m.levelNumber, divisor);
        const StageSplit split = SplitStages(total);
        stages = split.stages;
        lastStageTarget = split.lastStageTarget;
        if (total < 200) m.targetScore = total;
        SetStageTarget();
    }

    if (m.scene.stageStars) {
        for (int i = 0; i < m.scene.stageStars->ChildCount(); ++i) {
            SceneObject* star = m.scene.stageStars->Child(i);
            auto* image = star->GetComponent<UIImage>();
            if (i < stages) {
                if (image) image->color = kWhite;
                star->SetActive(true);
            } else {
                star->SetActive(false);
            }
            if (i < currentStage) {
                // Stars of finished stages punch 0.2 s apart. At stage 2 of 3, counted from 0,
                // three stars show and the first two light up.
                m.Tween().PunchScale(*star, {0.2f, 0.2f, 0}, 0.35, 5, 0).SetDelay(i * 0.2);
                if (image) image->color = kStarLit;
            }
        }
    }

    // Back to the pool with the previous board.
    if (level && pool) {
        // The count is taken once, and the first child is moved each time, since every move
        // shortens the list.
        for (int n = level->ChildCount(); n > 0; --n) level->Child(0)->SetParent(pool, true);
    }
    if (m.scene.progressTxt) m.scene.progressTxt->SetText(std::to_string(m.targetScore));

    for (int r = 0; r < 10; ++r) {
        const std::size_t line = static_cast<std::size_t>(header) + 1 + static_cast<std::size_t>(r);
        if (line >= dataLines.size()) break;  // the document ends: so does the board
        if (!BuildRow(dataLines[line], r == 0)) break;
    }
    // The new cells take their places now, not at the end of the frame: the spawns and the move
    // search below read the board as the player will see it.
    if (auto* grid = level ? level->GetComponent<GridLayout>() : nullptr) grid->ForceLayout();

    if (m.initialise) {
        m.LoadData();
        // A restored score above 88% of the target starts the progress bar's tween: for a target
        // of 200, 180 does and 170 does not.
        if (static_cast<float>(m.targetScore) * 0.88f < static_cast<float>(m.scores)) {
            GetEngine().TweenCore().Play(tween_id::kProgressBar);
        }
    } else {
        m.ChangeGoal();
    }
    m.NoteLevelBoardBuilt();
    for (Cell* cell : m.allBlocks) m.Tween().Scale(*cell, blockScript::kCellScale, 0.2);

    if (levelNum > m.tutorialLevelsCount) {
        // A resumed board stops here, without the opening TurnAction that a fresh one gets.
        if (m.initialise) return;
        if (SceneObject* icon = m.scene.allIcons.at(icon_slot::kReset)) {
            auto* sprite = icon->GetComponent<SpriteRenderer>();
            if (levelNum >= 15) {
                if (sprite) m.Tween().Fade(*sprite, 0.75f, 0.2);
                m.Tween().Scale(*icon, 0.45f, 0.6);
            } else {
                if (sprite) m.Tween().Fade(*sprite, 0, 0.1);
                m.Tween().Scale(*icon, 0, 0.1);
            }
        }
        m.TurnAction(true);
    } else if (m.gameScreen == GameScreen::AtPlay) {
        m.TutorialHelp();
    }
}

// Maps the number and reads the header as CreateLevel does but changes no state, so a stored stage
// can be checked before the build. An unknown level counts as one stage, which leaves only stage 0
// valid.
int LevelReader::StagesOf(int levelNumber) const {
    const int header = FindHeaderLine(dataLines, MapLevelNumber(levelNumber, levelsCount, Main().tutorialLevelsCount));
    if (header < 0) return 1;
    const std::vector<std::string> fields = SplitHeaderFields(dataLines.at(static_cast<std::size_t>(header)));
    const int divisor = ParseIntOrZero(fields.size() > 1 ? fields[1] : "");
    const int fixedTarget = ParseIntOrZero(fields.size() > 2 ? fields[2] : "");
    return LevelStageSplit(levelNumber, divisor, fixedTarget).stages;
}

// CreateLevel clears the flag on entry, so a second call does not build the board twice.
void LevelReader::CreatePendingLevel() {
    if (isLevelChanging) CreateLevel();
}

void LevelReader::NextLevelStart(int l) { GetEngine().StartRoutine(NextLevel(l), this); }

}  // namespace mt
