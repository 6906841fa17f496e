#pragma once
// The game-services client: sign-in, score reports and the leaderboard screen.
#include <string>
#include <vector>

#include "platform/function.h"
#include "platform/score_book.h"

namespace mt {

// One row of a board everyone plays on.
struct GlobalScoreRow {
    long long rank = 0;  // from 1
    std::string name;
    long long score = 0;
    bool isMe = false;
};

// A board as the server last showed it: its best rows and the rows around the player's own.
struct GlobalBoard {
    std::string board;    // its name on the server
    long long total = 0;  // players on the board
    std::vector<GlobalScoreRow> top;
    std::vector<GlobalScoreRow> aroundMe;  // empty while the player has no score there
};

class LeaderboardService {
public:
    using Callback = Function<void(bool success)>;
    // Opens the leaderboard screen of a board (the game draws it).
    using ShowHandler = Function<void(const std::string& leaderboardId)>;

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
    // Whether the service talks to a server (whose boards the screen shows when it answers).
    virtual bool IsOnline() const { return false; }
    // The board as the server last showed it after ShowLeaderboard; nullptr until it has
    // answered, when it does not, and for a service without a server.
    virtual const GlobalBoard* GlobalScores(const std::string& /*leaderboardId*/) const {
        return nullptr;
    }
    // Counts up whenever what GlobalScores returns changes, so a screen knows to draw again.
    virtual int GlobalScoresVersion() const { return 0; }
};

}  // namespace mt
