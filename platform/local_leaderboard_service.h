#pragma once
// Leaderboards on the device itself: no account and no server. Sign-in always succeeds, every
// report goes into a score book stamped with the clock's UTC time, and showing a board hands it
// to the game, which draws the screen from BestScores.
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/leaderboard_service.h"
#include "platform/score_book.h"

namespace mt {

class LocalLeaderboardService : public LeaderboardService {
public:
    // The book and the clock outlive the service.
    LocalLeaderboardService(ScoreBook& book, const Clock& clock) : book_(book), clock_(clock) {}

    void Activate() override {}
    // Succeeds at once: the callback runs before SignIn returns.
    void SignIn(Callback done) override;
    bool IsSignedIn() const override { return isSignedIn_; }
    // Kept in the book (or dropped when it does not make the board's best); the answer is
    // always success, also when the book can only keep it in memory this run.
    void ReportScore(long long score, const std::string& leaderboardId, Callback done) override;
    // Calls the show handler; without one nothing happens.
    void ShowLeaderboard(const std::string& leaderboardId) override;
    void SetShowHandler(ShowHandler handler) override { showHandler_ = std::move(handler); }
    std::vector<ScoreEntry> BestScores(const std::string& leaderboardId) const override {
        return book_.Best(leaderboardId);
    }

private:
    ScoreBook& book_;
    const Clock& clock_;
    ShowHandler showHandler_;
    bool isSignedIn_ = false;
};

}  // namespace mt
