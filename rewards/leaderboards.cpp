// Leaderboards: sign-in shortly after launch, the level reached and each daily challenge's score
// reported, and the leaderboard screen. The service's answers are never shown or kept.
#include <string>

#include "game/main_script.h"
#include "progress/daily_challenge.h"

namespace mt {

namespace {
// The day's daily board; none inside the editor, which has no identifiers (nothing is then
// reported or shown).
const std::string* DailyBoardId(const MainScript& m) {
    const int level = m.dailyChallenge ? m.dailyChallenge->currentLevelNum : 0;
    if (level < 0 || level >= static_cast<int>(m.dcLeaderboardID.size())) return nullptr;
    return &m.dcLeaderboardID[static_cast<std::size_t>(level)];
}
}  // namespace

Routine MainScript::AuthenticateUser() {
    co_await WaitSeconds{1};
    GetEngine().GetServices().leaderboard.SignIn([](bool) {});
    co_await NextFrame{};
}

Routine MainScript::ShowLeaderboard() {
    LeaderboardService& service = GetEngine().GetServices().leaderboard;
    if (!service.IsSignedIn()) {
        service.SignIn([this](bool isSignedIn) {
            if (isSignedIn) GetEngine().StartRoutine(ShowLeaderboard(), this);
        });
        co_return;
    }
    if (onDailyChallenge) {
        co_await WaitSeconds{0.5};
        if (const std::string* id = DailyBoardId(*this)) service.ShowLeaderboard(*id);
    } else {
        service.ShowLeaderboard(leaderboardID);
    }
}

void MainScript::SendScoreToLeaderboard() {
    LeaderboardService& service = GetEngine().GetServices().leaderboard;
    if (onDailyChallenge) {
        const std::string* id = DailyBoardId(*this);
        if (scores > 0 && id) service.ReportScore(scores, *id, [](bool) {});
        return;
    }
    if (initialise) return;
    service.ReportScore(levelNumber, leaderboardID, [](bool) {});
}

}  // namespace mt
