// Saved progress: the board in play written to the store, the boards put back after launch, and
// what the app does when it is paused, comes back or quits.
#include <string>

#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/daily_challenge.h"

namespace mt {

void MainScript::SaveData() {
    PrefStore& prefs = Prefs();
    const int dcLevel = dailyChallenge ? dailyChallenge->currentLevelNum : 0;
    prefs.SetInt("dcLevelNum", dcLevel);
    if (onDailyChallenge) {
        const std::string best = "dcHigh_" + std::to_string(dcLevel);
        if (scores > prefs.GetInt(best)) prefs.SetInt(best, scores);
        prefs.SetInt("dcScore", scores);
        for (std::size_t i = 0; i < allBlocks.size(); ++i) {
            prefs.SetInt("D" + std::to_string(i), BlockOf(allBlocks[i]).number);
        }
        return;
    }
    if (levelNumber <= tutorialLevelsCount || !levelManager) return;
    prefs.SetInt("stageAt", levelManager->currentStage);
    prefs.SetInt("scoreMem", scores);
    prefs.SetInt("lvl", levelNumber);
    for (std::size_t i = 0; i < allBlocks.size(); ++i) {
        prefs.SetInt("L" + std::to_string(i), BlockOf(allBlocks[i]).number);
    }
    for (int j = 0; j <= levelManager->currentStage; ++j) {
        prefs.SetInt("S" + std::to_string(j), levelManager->stageTimes.at(static_cast<std::size_t>(j)));
    }
}

void MainScript::RestoreCell(Cell* cell, int value, const std::string& key) {
    blockScript& block = BlockOf(cell);
    const bool isBlockNumber = value >= 2 && value <= 2048 && (value & (value - 1)) == 0;
    if (!isBlockNumber) {
        // Someone edited the store: an empty cell is better than a block with no colour.
        Log().Write("Saved cell " + key + " holds " + std::to_string(value) + ": restored empty");
        block.number = 0;
        if (block.numText) block.numText->SetText("");
        ResetBlockColour(cell);
        return;
    }
    block.number = value;
    if (block.numText) block.numText->SetText(std::to_string(value));
    if (auto* sprite = cell->GetComponent<SpriteRenderer>()) sprite->color = FillColour(value);
    if (value > 4 && block.numText) block.numText->color = numberTextLight;
}

void MainScript::LoadData() {
    PrefStore& prefs = Prefs();
    ++loadCountCheck;
    if (loadCountCheck < 2) return;
    if (prefs.GetInt("dcScore") > 0) {
        for (std::size_t i = 0; i < dcBlocks.size(); ++i) {
            const std::string key = "D" + std::to_string(i);
            const int v = prefs.GetInt(key);
            if (v > 0) RestoreCell(dcBlocks[i], v, key);
        }
    }
    if (loadCountCheck != 2) return;
    if (levelNumber > tutorialLevelsCount) {
        if (isUpdate) {
            scores = 0;
        } else {
            scores = prefs.GetInt("scoreMem");
            if (scores > 0) {
                for (std::size_t i = 0; i < allBlocks.size(); ++i) {
                    const std::string key = "L" + std::to_string(i);
                    const int v = prefs.GetInt(key);
                    if (v > 0) RestoreCell(allBlocks[i], v, key);
                }
                basesCompleted = 0;
            }
        }
        if (scoreText) scoreText->SetText(std::to_string(scores));
    }
    gameScreen = GameScreen::AtHome;
}

void MainScript::OnApplicationPause(bool isPaused) {
    if (isPaused) {
        if (movingComplete) UndoMoves(true);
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
