#pragma once
// The level reader: the level document, building a level's board from the cell pool, the
// level's stages, and the routine that leads from one level to the next.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace mt {

class MainScript;

class LevelReader : public ComponentOf<LevelReader> {
public:
    LevelReader() = default;
    // The game has one, on an object never instantiated: never copied.
    LevelReader(const LevelReader&) = delete;
    LevelReader& operator=(const LevelReader&) = delete;

    std::string levelDoc;  // the level document's text
    std::vector<std::string> dataLines;
    int levelsCount = 0;
    int levelNum = 0;
    std::vector<std::string> levelInfo;
    int stages = 0;
    int currentStage = 0;
    int lastStageTarget = 0;
    std::vector<int> stageTimes;
    float timer = 0;
    bool tipActive = false;
    // From the start of the level routine until the next board is built: the board on screen
    // is no longer the level being played, so saves leave the stored level alone.
    bool isLevelChanging = false;
    SceneObject* pool = nullptr;
    SceneObject* level = nullptr;
    SceneObject* tip_1 = nullptr;
    MainScript* main = nullptr;

    void Start() override;
    void Update() override;

    // Builds the board of level `levelNum`.
    void CreateLevel();
    // The board the level routine is waiting for (the rate popup closed); nothing when it has
    // been built already.
    void CreatePendingLevel();
    void ChangeBGCol();
    // How many stages the player's level number `levelNumber` has.
    int StagesOf(int levelNumber) const;
    void SetStageTarget();

    // The routine that leads to level `lvl` and builds its board.
    Routine NextLevel(int lvl);
    void NextLevelStart(int l);
    void NextStage();
    void KillTipTweens();
    // The pool's cells take the theme's empty colour.
    void ChangePoolNightMode(bool isDM);

private:
    MainScript& Main() const;
    // One row of the board; false when the row ends the board.
    bool BuildRow(const std::string& line, bool isFirstRow);
};

}  // namespace mt
