#pragma once
// The daily challenge: one level a day from its own document, on its own board, shown in
// miniature on the home screen and played full size in place of the level board.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace mt {

class MainScript;

class DailyChallenge : public ComponentOf<DailyChallenge> {
public:
    DailyChallenge() = default;
    // The game has one, on an object never instantiated: never copied.
    DailyChallenge(const DailyChallenge&) = delete;
    DailyChallenge& operator=(const DailyChallenge&) = delete;

    std::string dcLevelDoc;  // the daily document's text
    std::vector<std::string> dataLines;
    SceneObject* level = nullptr;
    SceneObject* dcPool = nullptr;
    SceneObject* miniPlayTriangle = nullptr;
    MainScript* main = nullptr;
    int numberOfDailyChallenges = 10;
    int dcAppearsLvl = 10;
    std::int64_t beginDailyDate = 0;  // UTC milliseconds of day 0
    int dailyChallengeNum = 0;
    int currentLevelNum = 0;
    Vec3 startPos;
    float startVal = 0;
    float endVal = 0;
    float duration = 0;
    float timer = 0;
    bool dcMiniCreated = false;
    bool tweening = false;
    float tweenTimer = 0;

    void Start() override;
    void Update() override;

    void DailyChallengeAppear();
    void NewDailyChallengeDayCheck(bool initialise);
    void CreateLevel();
    Routine DailyChallengeStart();
    void DailyChallengeReset();
    Routine DailyChallengeReturn();
    void StartDC();
    void DCReturn();
    // Hours until the next challenge, at the given UTC time.
    static float TimeTillNewDC(std::int64_t nowUtcMillis);

    // The day counter at a UTC time (it turns at 07:00 UTC), and the level index of a day.
    int DayCounter(std::int64_t nowUtcMillis) const;
    int TodaysLevel(int counter) const;

private:
    MainScript& Main() const;
    std::int64_t Now() const;
    // Empties every cell of the daily board (colour, number, path marks, label).
    void ClearBoardCells();
};

}  // namespace mt
