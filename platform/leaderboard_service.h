#pragma once
// The game-services client: sign-in, score reports and the leaderboard screen.
#include <functional>
#include <string>

namespace mt {

class LeaderboardService {
public:
    using Callback = std::function<void(bool success)>;
    virtual ~LeaderboardService() = default;
    virtual void Activate() = 0;
    // The callback may come later, always on the main thread.
    virtual void SignIn(Callback done) = 0;
    virtual bool IsSignedIn() const = 0;
    virtual void ReportScore(long long score, const std::string& leaderboardId, Callback done) = 0;
    virtual void ShowLeaderboard(const std::string& leaderboardId) = 0;
};

}  // namespace mt
