#pragma once
// A game-services client that talks to no server: it signs in as told, records score reports
// and leaderboard screens, and answers every report with success.
#include <string>
#include <vector>

#include "platform/leaderboard_service.h"

namespace mt {

struct ScoreReport {
    long long score = 0;
    std::string leaderboardId;
};

class RecordingLeaderboardService : public LeaderboardService {
public:
    enum class SignInMode {
        kSucceed,  // SignIn calls back with success at once
        kFail,     // SignIn calls back with failure at once
        kDefer,    // SignIn waits for CompletePendingSignIn, as a real sign-in dialog does
    };

    void Activate() override { ++activations_; }
    void SignIn(Callback done) override;
    bool IsSignedIn() const override { return isSignedIn_; }
    void ReportScore(long long score, const std::string& leaderboardId, Callback done) override;
    void ShowLeaderboard(const std::string& leaderboardId) override;

    void SetSignInMode(SignInMode mode) { signInMode_ = mode; }
    // Answers every deferred sign-in, oldest first. Returns how many were waiting.
    int CompletePendingSignIn(bool success = true);
    bool HasPendingSignIn() const { return !pendingSignIns_.empty(); }
    void SignOut() { isSignedIn_ = false; }

    int Activations() const { return activations_; }
    int SignInAttempts() const { return signInAttempts_; }
    const std::vector<ScoreReport>& Reports() const { return reports_; }
    // The reports since the last call.
    std::vector<ScoreReport> TakeReports();
    const std::vector<std::string>& ShownLeaderboards() const { return shown_; }
    std::vector<std::string> TakeShownLeaderboards();

private:
    SignInMode signInMode_ = SignInMode::kSucceed;
    bool isSignedIn_ = false;
    int activations_ = 0;
    int signInAttempts_ = 0;
    std::vector<Callback> pendingSignIns_;
    std::vector<ScoreReport> reports_;
    std::vector<std::string> shown_;
};

}  // namespace mt
