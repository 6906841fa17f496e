#include "platform/local_leaderboard_service.h"

namespace mt {

void LocalLeaderboardService::SignIn(Callback done) {
    isSignedIn_ = true;
    if (done) done(true);
}

void LocalLeaderboardService::ReportScore(long long score, const std::string& leaderboardId,
                                          Callback done) {
    book_.Add(leaderboardId, ScoreEntry{score, clock_.NowUtcMillis()});
    if (done) done(true);
}

void LocalLeaderboardService::ShowLeaderboard(const std::string& leaderboardId) {
    // A copy: the handler may replace itself while it runs.
    if (ShowHandler handler = showHandler_) handler(leaderboardId);
}

}  // namespace mt
