#pragma once
// Leaderboards shared with everyone, through the game's leaderboard server, and still there
// without it.
//
// The service wraps the device's own leaderboards: every report goes into them as well, sign-in
// always succeeds at once, and the screen the game draws falls back to them whenever the server
// has not answered. Towards the server:
//   - The player has no account: the first time the game reaches a server it asks for an
//     anonymous player (POST /v1/players) and keeps the id, token and name in the string store,
//     under the server's origin. A name given on the command line (or the page's address) is
//     sent once with PUT /v1/players/me/name.
//   - A report is named after its online board when it is made (the level board, or the day's
//     own daily board), put in the outbox in the string store, and only then sent. It leaves the
//     outbox after the server's 200, or when the server refuses it for good (any other 4xx but
//     401 and 429, logged in one line). No answer, a 5xx, a 429 (after its Retry-After) or a
//     redirect is tried again later, waiting 1 s, 2 s, 4 s ... up to 5 minutes. A 401 means the
//     server does not know the player any more: a new player is asked for and the report waits.
//     One request to the outbox at a time, oldest report first; a killed process loses nothing.
//     The outbox keeps at most kLongestOutbox reports; beyond that the oldest goes (logged).
//   - A daily board's report carries the recording of the attempt that made it (from the
//     recording source, asked when the report is made and kept with it in the outbox), so the
//     server can replay it; its body goes gzip-compressed. A report queued offline keeps its
//     recording until it is sent.
//   - ShowLeaderboard also asks for the board's top ten and the rows around the player's own.
// Everything is keyed by the server's origin, so a token goes to no other server. The id and
// the token are never logged.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/function.h"
#include "platform/http_transport.h"
#include "platform/leaderboard_service.h"
#include "platform/string_store.h"

namespace mt {

struct OnlineLeaderboardOptions {
    // The server, "http://host:port" or "https://host" (a trailing slash is ignored).
    std::string serverUrl;
    // The name to go by; none keeps the server's generated name.
    std::optional<std::string> playerName;
    // The online board of a leaderboard identifier at the moment of a report or a showing:
    // "level" or "daily-YYYY-MM-DD"; empty for an identifier that has none (it stays local).
    Function<std::string(const std::string& leaderboardId)> boardName;
    Function<void(const std::string&)> log;
};

class OnlineLeaderboardService : public LeaderboardService {
public:
    // The device's boards, the store, the transport and the clock outlive the service.
    OnlineLeaderboardService(LeaderboardService& deviceBoards, StringStore& store,
                             HttpTransport& transport, const Clock& clock,
                             OnlineLeaderboardOptions options);
    ~OnlineLeaderboardService() override;

    // The origin of a server address ("http://h:1/api/" → "http://h:1"); empty when it is not
    // an http or https address.
    static std::string OriginOf(const std::string& url);

    void Activate() override;
    void SignIn(Callback done) override;
    bool IsSignedIn() const override;
    void ReportScore(long long score, const std::string& leaderboardId, Callback done) override;
    void ShowLeaderboard(const std::string& leaderboardId) override;
    void SetShowHandler(ShowHandler handler) override;
    std::vector<ScoreEntry> BestScores(const std::string& leaderboardId) const override;
    bool IsOnline() const override { return true; }
    const GlobalBoard* GlobalScores(const std::string& leaderboardId) const override;
    int GlobalScoresVersion() const override { return viewVersion_; }

    // Once a frame, on the main thread: hands over the transport's answers and sends what is
    // due.
    void Tick();

    // The recording of the attempt that just reported `score` to `leaderboardId`, as text; ""
    // when there is none. Asked for each report to a daily board, when it is made.
    using RecordingSource = Function<std::string(std::string_view leaderboardId, long long score)>;
    void SetRecordingSource(RecordingSource source) { recordingSource_ = std::move(source); }

    // The reports not yet accepted, oldest first (board and score).
    struct OutboxEntry {
        std::string board;
        long long score = 0;
        std::int64_t madeAtUtcMillis = 0;
        std::uint64_t serial = 0;  // this run's own number for it
        std::string recording;     // a daily board's: the attempt's recording ("" when none)
    };
    const std::vector<OutboxEntry>& Outbox() const { return outbox_; }
    bool HasPlayer() const { return player_.has_value(); }
    // The server's id of the player ("" until it has given one): the game seeds its attempts with
    // it, so the server can derive their seeds again. Never logged.
    const std::string& PlayerId() const;
    const std::string& PlayerName() const;
    // When the next try of a failed request is due (0: nothing is waiting).
    std::int64_t NextTryAtUtcMillis() const { return nextTryAt_; }
    const std::string& Origin() const { return origin_; }

    static constexpr std::int64_t kFirstRetryMillis = 1000;
    static constexpr std::int64_t kLongestRetryMillis = 5 * 60 * 1000;
    static constexpr int kTopRows = 10;
    // Scores kept for a server that never answers (a year of daily play and levels).
    static constexpr std::size_t kLongestOutbox = 1000;
    static constexpr int kNeighbours = 2;

private:
    struct Player {
        std::string id;
        std::string token;
        std::string name;
    };
    enum class Outcome { kDone, kRetry, kDrop };

    void Pump();
    void SendSignUp();
    void SendName();
    void SendReport();
    void RequestView(const std::string& leaderboardId, const std::string& board);
    HttpRequest Request(const char* method, std::string path, std::string body, bool withToken) const;
    // What an answer means for the request that got it.
    Outcome Classify(const HttpResponse& response) const;
    void ScheduleRetry(const HttpResponse& response);
    void Succeeded();
    void LoadState();
    void SaveOutbox();
    void SavePlayer();
    void ForgetPlayer();
    void Log(const std::string& line) const;
    std::string Key(const char* what) const { return "online " + origin_ + " " + what; }

    LeaderboardService& device_;
    StringStore& store_;
    HttpTransport& transport_;
    const Clock& clock_;
    OnlineLeaderboardOptions options_;
    RecordingSource recordingSource_;
    std::string origin_;
    std::string basePath_;  // the server address's path, without a trailing slash
    std::optional<Player> player_;
    std::optional<std::string> nameSent_;  // the name the server last accepted from us
    std::vector<OutboxEntry> outbox_;
    std::uint64_t nextSerial_ = 1;
    bool isSignedIn_ = false;
    bool isBusy_ = false;  // a sign-up, name or report request is out
    int failures_ = 0;
    std::int64_t nextTryAt_ = 0;
    std::map<std::string, GlobalBoard> views_;  // by leaderboard identifier
    int viewVersion_ = 0;
    // Answers that come after the service is gone are dropped.
    std::shared_ptr<bool> isAlive_ = std::make_shared<bool>(true);
};

}  // namespace mt
