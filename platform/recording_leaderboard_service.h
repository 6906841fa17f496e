#pragma once
// A game-services client that talks to no server: it signs in as told, records score reports
// and leaderboard screens, and answers every report with success. Like the device's own
// leaderboards it also keeps every board's best scores in memory and hands a board it is asked
// to show to the show handler, so the game's leaderboard screen has something to draw.
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/leaderboard_service.h"
#include "platform/memory_score_book.h"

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
    // Recorded, then handed to the show handler (if one is set).
    void ShowLeaderboard(const std::string& leaderboardId) override;
    void SetShowHandler(ShowHandler handler) override { showHandler_ = std::move(handler); }
    std::vector<ScoreEntry> BestScores(const std::string& leaderboardId) const override {
        return boards_.Best(leaderboardId);
    }
    // The clock that stamps the kept scores (it must outlive the service); without one they
    // are stamped 0, 1970-01-01.
    void SetClock(const Clock* clock) { clock_ = clock; }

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
    MemoryScoreBook boards_;
    const Clock* clock_ = nullptr;
    ShowHandler showHandler_;
};

}  // namespace mt
