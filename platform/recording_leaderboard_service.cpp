/*
 * Answers sign-ins at once or queues them until CompletePendingSignIn, and files each score twice:
 * in a list that TakeReports empties and in the ranked boards, which taking leaves alone. State
 * changes before a callback or handler runs, so code called back sees the new state. Neither
 * reporting nor showing a board requires a sign-in.
 */
#include "platform/recording_leaderboard_service.h"

#include <utility>

namespace mt {

void RecordingLeaderboardService::SignIn(Callback done) {
    ++signInAttempts_;
    switch (signInMode_) {
        case SignInMode::kSucceed:
            isSignedIn_ = true;
            if (done) done(true);
            return;
        case SignInMode::kFail:
            // isSignedIn_ stays as it was: a failed attempt does not sign out a player already
            // signed in.
            if (done) done(false);
            return;
        case SignInMode::kDefer:
            pendingSignIns_.push_back(std::move(done));
            return;
    }
}

int RecordingLeaderboardService::CompletePendingSignIn(bool success) {
    // Taken out first: a callback may sign in again, which queues a new attempt.
    std::vector<Callback> waiting;
    waiting.swap(pendingSignIns_);
    // With nobody waiting, success changes nothing; an empty callback was queued too, so it still
    // counts as waiting.
    if (!waiting.empty() && success) isSignedIn_ = true;
    for (auto& done : waiting) {
        if (done) done(success);
    }
    return static_cast<int>(waiting.size());
}

void RecordingLeaderboardService::ReportScore(long long score, const std::string& leaderboardId,
                                              Callback done) {
    reports_.push_back(ScoreReport{score, leaderboardId});
    boards_.Add(leaderboardId, ScoreEntry{score, clock_ ? clock_->NowUtcMillis() : 0});
    if (done) done(true);
}

void RecordingLeaderboardService::ShowLeaderboard(const std::string& leaderboardId) {
    shown_.push_back(leaderboardId);
    // A copy: the handler may replace itself while it runs.
    if (ShowHandler handler = showHandler_) handler(leaderboardId);
}

std::vector<ScoreReport> RecordingLeaderboardService::TakeReports() {
    std::vector<ScoreReport> out;
    out.swap(reports_);
    return out;
}

std::vector<std::string> RecordingLeaderboardService::TakeShownLeaderboards() {
    std::vector<std::string> out;
    out.swap(shown_);
    return out;
}

}  // namespace mt
