// The daily challenge's operations before the challenge itself lands. Each is a placeholder
// that its own file replaces; until then the daily board stays empty.
#include "progress/daily_challenge.h"

#include "game/level_document.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until the daily challenge lands: only the constants and the document's lines.
void DailyChallenge::Start() {
    numberOfDailyChallenges = 10;
    dcAppearsLvl = 10;
    startPos = {-2.3f, -10.34f, 0.27f};
    startVal = 0.25f;
    endVal = 1;
    duration = 0.6f;
    dataLines = SplitLines(dcLevelDoc);
}
// Placeholder until the daily challenge lands.
void DailyChallenge::Update() {}
// Placeholder until the daily challenge lands.
void DailyChallenge::DailyChallengeAppear() {}
// Placeholder until the daily challenge lands.
void DailyChallenge::NewDailyChallengeDayCheck(bool /*initialise*/) {}
// Placeholder until the daily challenge lands.
void DailyChallenge::CreateLevel() {}
// Placeholder until the daily challenge lands.
Routine DailyChallenge::DailyChallengeStart() { co_return; }
// Placeholder until the daily challenge lands.
void DailyChallenge::DailyChallengeReset() {}
// Placeholder until the daily challenge lands.
Routine DailyChallenge::DailyChallengeReturn() { co_return; }
// Placeholder until the daily challenge lands.
void DailyChallenge::StartDC() {}
// Placeholder until the daily challenge lands.
void DailyChallenge::DCReturn() {}
// Placeholder until the daily challenge lands.
float DailyChallenge::TimeTillNewDC(std::int64_t /*nowUtcMillis*/) { return 0; }

}  // namespace mt
