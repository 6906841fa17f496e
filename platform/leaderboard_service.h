#pragma once
// The game-services client: sign-in, score reports and the leaderboard screen.
#include <functional>
#include <string>
#include <vector>

#include "platform/score_book.h"

namespace mt {

class LeaderboardService {
public:
    using Callback = std::function<void(bool success)>;
    // Opens the leaderboard screen of a board (the game draws it).
    using ShowHandler = std::function<void(const std::string& leaderboardId)>;

    virtual ~LeaderboardService() = default;
    virtual void Activate() = 0;
    // The callback may come later, always on the main thread.
    virtual void SignIn(Callback done) = 0;
    virtual bool IsSignedIn() const = 0;
    virtual void ReportScore(long long score, const std::string& leaderboardId, Callback done) = 0;
    virtual void ShowLeaderboard(const std::string& leaderboardId) = 0;

    // A service whose leaderboard screen the game draws itself hands the board to this handler
    // when asked to show it; an empty handler takes it off again. Services that show their own
    // screen ignore it.
    virtual void SetShowHandler(ShowHandler /*handler*/) {}
    // The board's best scores, best first, for the game's own screen; empty where the service
    // keeps no scores on the device.
    virtual std::vector<ScoreEntry> BestScores(const std::string& /*leaderboardId*/) const {
        return {};
    }
};

}  // namespace mt
