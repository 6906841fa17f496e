// Changing the board outside a normal turn: the undo button (the board and the stage points as
// they were before the last resolved turn), dropping the paths drawn but not resolved, the board
// reset with its "Are you sure?" step, and the removal of two tiles after a bought continue.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/attempt_seed.h"
#include "progress/attempts.h"
#include "scene/addresses.h"

namespace mt {

namespace {


TextLabel* LabelOf(SceneObject* object) {
    return object ? object->GetComponentInChildren<TextLabel>() : nullptr;
}

SpriteRenderer* SpriteOf(SceneObject* object) {
    return object ? object->GetComponent<SpriteRenderer>() : nullptr;
}

TextLabel& NumberLabel(Cell* cell) {
    blockScript& block = BlockOf(cell);
    TextLabel* label = block.numText ? block.numText : LabelOf(cell);
    if (!label) throw std::logic_error("cell has no number label");
    return *label;
}

// Fades an icon's sprite and scales the icon, each over its own time.
void IconTo(SceneTweens& tw, SceneObject* icon, float alpha, double fadeTime, float scale, double scaleTime) {
    if (!icon) return;
    if (SpriteRenderer* sprite = SpriteOf(icon)) tw.Fade(*sprite, alpha, fadeTime);
    tw.Scale(*icon, scale, scaleTime);
}

// The "Game Over!" (or "Select two numbers") text goes away.
void HideGameOverText(SceneTweens& tw, SceneObject* gameOverText) {
    if (!gameOverText) return;
    if (TextLabel* label = LabelOf(gameOverText)) tw.Fade(*label, 0, 0.2);
    tw.Scale(*gameOverText, 0, 0.2);
}

}  // namespace

void MainScript::UndoMoves(bool backToMenu) {
    SceneTweens& tw = Tween();
    if (backToMenu) {
        // Only the drawn paths go: every cell is free again and shows its own number's colour.
        for (Cell* cell : allBlocks) {
            blockScript& block = BlockOf(cell);
            if (block.number == 0) {
                if (block.isFree) continue;
                ResetPathing(cell);
                block.isFree = true;
                ResetBlockColour(cell);
            } else {
                ResetPathing(cell);
                block.isFree = true;
                block.isPathEnd = false;
                block.isPathStart = false;
                PaintCell(cell, FillColour(block.number));
            }
        }
    } else if (lastTurnPositions.size() != allBlocks.size()) {
        // The last turn was played on another board (a level was completed since): there is
        // nothing to go back to, and the button says so.
        canUndo = false;
        if (SpriteRenderer* icon = SpriteOf(scene.allIcons.at(icon_slot::kUndo))) tw.Fade(*icon, 0.4f, 0.4);
        return;
    } else {
        // Every cell is emptied, then the numbers from before the last turn come back.
        boardModel.ReadWithoutLayout(*this);
        for (int i = 0; i < boardModel.CellCount(); ++i) {
            Cell* cell = allBlocks.at(static_cast<std::size_t>(i));
            blockScript& block = boardModel.BlockAt(i);
            ResetPathing(cell);
            block.isFree = true;
            ResetBlockColour(cell);
            block.isPathEnd = false;
            block.isPathStart = false;
            block.number = 0;
            NumberLabel(cell).SetText("");
        }
        scores = lastTurnScore;
        if (scene.scoreText) scene.scoreText->SetText(std::to_string(scores));
        for (int i = 0; i < boardModel.CellCount(); ++i) {
            const int number = lastTurnPositions.at(static_cast<std::size_t>(i));
            if (number <= 0) continue;
            Cell* cell = allBlocks.at(static_cast<std::size_t>(i));
            boardModel.BlockAt(i).number = number;
            TextLabel& label = NumberLabel(cell);
            label.SetText(std::to_string(number));
            label.color = number > 4 ? scene.numberTextLight : scene.dayNumberCol;
            PaintCell(cell, FillColour(number));
        }
    }
    canUndo = false;
    if (SpriteRenderer* icon = SpriteOf(scene.allIcons.at(icon_slot::kUndo))) tw.Fade(*icon, 0.4f, 0.4);
    startBlocks.clear();
    completedPaths.clear();
    for (auto& slot : allComboPaths) slot.clear();
    for (auto& slot : comboBlocks) slot.clear();
    // A path still under the finger goes too (its cells are free again above): the finger's
    // next moves draw nothing until it lifts.
    DropLivePath();
    if (scene.progressBar) {
        const float fill = targetScore != 0 ? static_cast<float>(scores) / static_cast<float>(targetScore) : 1.0f;
        tw.Fill(*scene.progressBar, fill, 0.3);
    }
    // The board and the points went back a turn: so does the save.
    if (!backToMenu) SaveData();
}

void MainScript::EndTileSelection() {
    for (Cell* cell : changeTiles) RepaintCell(cell);
    changeTiles.clear();
    rewardedAd = false;
}

void MainScript::DropLivePath() {
    livePath.clear();
    comboPath.clear();
    resetComboPath = false;
    pathNumber = 0;
    basesCompleted = 0;
    tapStarted = false;
    tapTimer = 0;
}

Routine MainScript::ResetMap() {
    // One reset at a time: taps while the stars of a reset are paid out change nothing.
    if (isResetPending) co_return;
    // A first tap during play only asks; a lost level is reset at once.
    if (!hasLost && !areYouSure) {
        AreYouSure();
        co_await NextFrame{};
        co_return;
    }
    if (areYouSure) AreYouSure();
    if (!levelManager) throw std::logic_error("no level manager to reset the stages of");
    // From here the level starts over: saves store its start, so a kill while the coins fly can
    // neither keep the old board nor pay the stars twice. (Cleared however the routine ends.)
    isResetPending = true;
    // Nor can a path, an undo or the back key come between: the board is about to be emptied
    // (the end of turn below gives it back).
    movingFinished = false;
    // A reset that ends half-way (it threw) gives the board back as it is.
    struct PendingReset {
        bool& isPending;
        bool& isPlayable;
        ~PendingReset() {
            if (!isPending) return;
            isPending = false;
            isPlayable = true;
        }
    } pending{isResetPending, movingFinished};
    SaveData();
    // The stars already lit are paid out before the level starts over.
    if (levelManager->currentStage >= 1) {
        CoinsFly();
        co_await WaitSeconds{levelManager->currentStage / 5 + 1.2};
    }
    PrefStore& prefs = Prefs();
    SceneTweens& tw = Tween();
    LevelReader& levels = *levelManager;
    prefs.SetInt("restarts", AddSaturating(prefs.GetInt("restarts"), 1));
    HideChest(true);
    levels.stageTimes.clear();
    for (int s = 0; s <= levels.currentStage; ++s) {
        prefs.SetInt("S" + std::to_string(s), 0);
        levels.stageTimes.push_back(0);
    }
    levels.currentStage = 0;
    levels.SetStageTarget();
    UndoMoves(true);
    EndTileSelection();  // the level is no longer lost: taps draw paths again
    GetEngine().TweenCore().Pause(tween_id::kProgressBar);
    if (scene.progressBarParent) tw.Scale(scene.progressBarParent->Object(), 1, 0.15);
    for (Cell* cell : allBlocks) {
        blockScript& block = BlockOf(cell);
        ResetBlockColour(cell);
        block.isFree = true;
        block.number = 0;
        block.isPathStart = false;
        block.isPathEnd = false;
        NumberLabel(cell).SetText("");
    }
    HideGameOverText(tw, scene.gameOverText);
    ButtonPressedSound(sound::kReset);
    completedPaths.clear();
    for (auto& slot : allComboPaths) slot.clear();
    for (auto& slot : comboBlocks) slot.clear();
    if (scene.stageStars) {
        for (SceneObject* star : scene.stageStars->Children()) {
            if (auto* image = star ? star->GetComponent<UIImage>() : nullptr) tw.ColorTo(*image, kWhite, 0.2);
        }
    }
    scores = 0;
    if (scene.progressBar) tw.Fill(*scene.progressBar, 0, 0.5);
    comboMultiplier = 1;
    if (scene.progressTxt) scene.progressTxt->SetText(std::to_string(targetScore));
    if (scene.scoreText) scene.scoreText->SetText(std::to_string(scores));
    hasLost = false;
    isReset = true;
    isResetPending = false;
    if (attempts) attempts->Begin(Attempts::Board::Level, LevelAttemptName(levelNumber));
    // The emptied board gets its fresh blocks (past the tutorial) and is searched (and saved).
    TurnAction(false);
    co_await NextFrame{};
}

void MainScript::RewardedAdRemoveTiles() {
    SceneTweens& tw = Tween();
    for (Cell* cell : changeTiles) {
        BlockOf(cell).Clean();
        tw.Scale(*cell, blockScript::kCellScale, 0.2);
    }
    changeTiles.clear();
    rewardedAd = false;
    hasLost = false;
    // The continue is paid now, with the board it bought.
    PrefStore& prefs = Prefs();
    const int balance = std::max(0, prefs.GetInt("coins") - rewadCoinsPrice);
    prefs.SetInt("coins", balance);
    ShowBalance(balance);
    // A board still without a path is lost again, through the search.
    BeginPF();
    if (!hasLost) {
        HideGameOverText(tw, scene.gameOverText);
        IconTo(tw, scene.allIcons.at(icon_slot::kContinueOffer), 0, 0, 0, 0);
    }
    IconTo(tw, scene.allIcons.at(icon_slot::kReset), 0.7f, 0.2, 0.45f, 0.6);
    SaveData();
}

}  // namespace mt
