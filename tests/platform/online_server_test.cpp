// The online leaderboards over real HTTP: the desktop's worker-thread transport against a small
// leaderboard server made here with cpp-httplib on a free 127.0.0.1 port (the same API as the
// game's server, kept in memory), stopped at the end of each test.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_worker_transport.h"
#include "frontends/headless/simulator.h"
#include "platform/local_leaderboard_service.h"
#include "platform/manual_clock.h"
#include "platform/memory_score_book.h"
#include "platform/online_leaderboard_service.h"
#include "platform/sqlite_string_store.h"
#include "platform/utc_time.h"
#include "tests/platform/sqlite_test_support.h"

namespace mt {
namespace {

using Json = nlohmann::json;

// Players, tokens and each board's best scores, in memory.
class TinyLeaderboardServer {
public:
    // The handlers run on the server's own threads while a test reads from its thread, so each
    // handler takes mutex_ before it touches the maps. With port 0 the system chooses the port; a
    // given port lets a test bring a server up where nothing answered before. When the constructor
    // returns after a successful bind, the server is already accepting requests.
    explicit TinyLeaderboardServer(int port = 0) {
        server_.Post("/v1/players", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // The counter makes names predictable: the first player gets token-7919, player-1 and
            // Trailblazer 1001, and tests expect that name. No entry is ever removed from names_,
            // so the size plus one is not handed out twice.
            const int n = static_cast<int>(names_.size()) + 1;
            const std::string token = "token-" + std::to_string(n * 7919);
            const std::string id = "player-" + std::to_string(n);
            names_[token] = "Trailblazer " + std::to_string(1000 + n);
            ids_[token] = id;
            res.status = 201;
            res.set_content(Json{{"id", id}, {"token", token}, {"name", names_[token]}}.dump(), "application/json");
        });
        server_.Put("/v1/players/me/name", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const std::string token = TokenOf(req);
            if (!names_.count(token)) return Refuse(res, 401, "unknown token");
            // The false argument turns off exceptions, so a malformed body gives a discarded
            // value. That value contains no "name", and the request ends in a 400 instead of an
            // exception.
            const Json j = Json::parse(req.body, nullptr, false);
            if (!j.contains("name") || !j["name"].is_string()) return Refuse(res, 400, "bad name");
            names_[token] = j["name"].get<std::string>();
            res.set_content(Json{{"name", names_[token]}}.dump(), "application/json");
        });
        // The captured board name may hold only lower-case letters, digits and hyphens. An id with
        // an underscore would not match this route, which is why Device translates the game's ids
        // first.
        server_.Post(R"(/v1/boards/([a-z0-9-]+)/scores)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const std::string token = TokenOf(req);
            if (!names_.count(token)) return Refuse(res, 401, "unknown token");
            const Json j = Json::parse(req.body, nullptr, false);
            if (!j.contains("score") || !j["score"].is_number_integer()) return Refuse(res, 400, "bad score");
            // Counts accepted reports, including those that do not raise the best score. Refused
            // requests have returned before this point.
            ++submissions;
            // Indexing creates a missing entry at 0, and max then keeps the higher value: 12
            // followed by 5 leaves 12. A resent report therefore cannot add a second row for the
            // same player.
            long long& best = boards_[req.matches[1]][token];
            best = std::max(best, j["score"].get<long long>());
            res.set_content(Json{{"best", best}, {"rank", 1}, {"total", boards_[req.matches[1]].size()}}.dump(),
                            "application/json");
        });
        server_.Get(R"(/v1/boards/([a-z0-9-]+)/top)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(BoardJson(req.matches[1], "").dump(), "application/json");
        });
        server_.Get(R"(/v1/boards/([a-z0-9-]+)/around/me)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Without a bearer token this answers like the top route, with no "me" key. With a
            // token that has no score on the board, "me" is present but null.
            res.set_content(BoardJson(req.matches[1], TokenOf(req)).dump(), "application/json");
        });
        // Connections kept alive hold the server's stop up to this long.
        server_.set_keep_alive_timeout(1);
        server_.set_read_timeout(1);
        // Binding happens on this thread, so port_ is final before the listening thread starts. A
        // failed bind leaves a value that is not positive, and the wait loop below is then skipped
        // instead of spinning forever.
        port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1") : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (port_ > 0 && !server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TinyLeaderboardServer() {
        // stop() makes listen_after_bind return, so it has to come before join(), which would
        // otherwise wait forever. Destroying thread_ while still joinable would end the whole
        // process.
        server_.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a flat list with the token and the id of each player, so one player yields two
    // strings.
    std::vector<std::string> Tokens() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& [token, id] : ids_) {
            out.push_back(token);
            out.push_back(id);
        }
        return out;
    }
    // The result is keyed by the players' current names, so two players sharing a name would
    // collapse into one entry. Asking for an unknown board gives an empty map.
    std::map<std::string, long long> Board(const std::string& board) {
        std::lock_guard lock(mutex_);
        std::map<std::string, long long> out;
        for (const auto& [token, score] : boards_[board]) out[names_[token]] = score;
        return out;
    }
    int submissions = 0;

private:
    static std::string TokenOf(const httplib::Request& req) {
        const std::string auth = req.get_header_value("Authorization");
        // Searching backwards from position 0 is a prefix test, and 7 is the length of "Bearer "
        // with its space. A missing header or another scheme gives an empty token, which names_
        // does not hold.
        return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : "";
    }
    static void Refuse(httplib::Response& res, int status, const char* why) {
        res.status = status;
        res.set_content(Json{{"error", why}}.dump(), "application/json");
    }
    // The caller must already hold mutex_. Locking here again would be an error, because
    // std::mutex is not recursive.
    Json BoardJson(const std::string& board, const std::string& me) {
        std::vector<std::pair<long long, std::string>> rows;
        for (const auto& [token, score] : boards_[board]) rows.emplace_back(score, token);
        // Sorting through reverse iterators puts the highest score first. Equal scores are ordered
        // by token, descending, and still get different ranks because the rank is just the
        // position plus one.
        std::sort(rows.rbegin(), rows.rend());
        Json entries = Json::array();
        Json mine = nullptr;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Json row{{"rank", i + 1}, {"name", names_[rows[i].second]}, {"score", rows[i].first}, {"at", "2026-12-22T08:00:00Z"}};
            if (rows[i].second == me) mine = row;
            entries.push_back(row);
        }
        Json j{{"board", board}, {"total", rows.size()}, {"entries", entries}};
        if (!me.empty()) j["me"] = mine;
        return j;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::map<std::string, std::string> names_;  // by token
    std::map<std::string, std::string> ids_;
    std::map<std::string, std::map<std::string, long long>> boards_;
};

// A free loopback port nobody listens on (for a moment).
int FreePort() {
    // Binding to port 0 makes the system pick a free port, and getsockname reads back which one.
    // The socket is closed without ever listening, so a later connection is refused until a server
    // binds that port. Any failure gives -1.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// One device talking HTTP.
struct Device {
    // The store is held by reference and must outlive the device. Passing the same store, or one
    // opened on the same file, to another Device stands for a later launch.
    explicit Device(const std::string& url, StringStore& store, std::optional<std::string> name = std::nullopt)
        : strings(store) {
        OnlineLeaderboardOptions o;
        o.serverUrl = url;
        o.playerName = std::move(name);
        // Every id except "level" maps to the one dated daily board, spelled with hyphens to fit
        // the server's route pattern.
        o.boardName = [](const std::string& id) { return id == "level" ? "level" : "daily-2026-12-22"; };
        // The callback captures this, so a Device has to stay at the address where it was built.
        o.log = [this](const std::string& line) { log.push_back(line); };
        online.emplace(local, strings, transport, clock, std::move(o));
    }
    // Pumps answers until `done` holds or five seconds have passed.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            online->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool Settle() {
        // Settled means only that no request is outstanding after a Tick. It says nothing about
        // success: refused connections settle too, and their reports stay in the outbox.
        return PumpUntil([this] { return transport.Outstanding() == 0; });
    }

    ManualClock clock{ParseIsoUtc("2026-12-22T08:00:00Z").value_or(0)};
    MemoryScoreBook book;
    LocalLeaderboardService local{book, clock};
    StringStore& strings;
    HttpWorkerTransport transport{1, 2};
    std::vector<std::string> log;
    // Declared last so that it is destroyed first, while the transport, clock and store it was
    // built with still exist. It is optional because its options are put together in the
    // constructor body.
    std::optional<OnlineLeaderboardService> online;
};

TEST(OnlineLeaderboardsOverHttp, ScoresMadeWhileTheServerIsDownArriveOnceItIsBack) {
    const int port = FreePort();
    ASSERT_GT(port, 0);
    MemoryStringStore strings;
    Device d("http://127.0.0.1:" + std::to_string(port), strings);
    d.online->SignIn(nullptr);
    d.online->ReportScore(12, "level", nullptr);
    d.online->ReportScore(900, "daily", nullptr);
    ASSERT_TRUE(d.Settle());
    // Both attempts have failed by now, and neither report may be lost. A planned time for the
    // next try must exist as well.
    EXPECT_EQ(d.online->Outbox().size(), 2u);
    EXPECT_GT(d.online->NextTryAtUtcMillis(), 0);

    TinyLeaderboardServer server(port);
    ASSERT_EQ(server.Port(), port);
    // The manual clock stands still unless advanced, so the real time spent in PumpUntil would not
    // bring the retry due.
    d.clock.Advance(1.0);
    ASSERT_TRUE(d.PumpUntil([&] { return d.online->Outbox().empty(); }));
    EXPECT_EQ(server.submissions, 2);
    EXPECT_EQ(server.Board("level"), (std::map<std::string, long long>{{"Trailblazer 1001", 12}}));
    EXPECT_EQ(server.Board("daily-2026-12-22"), (std::map<std::string, long long>{{"Trailblazer 1001", 900}}));
}

TEST(OnlineLeaderboardsOverHttp, TwoPlayersSeeEachOtherOnTheDailyBoard) {
    TinyLeaderboardServer server;
    MemoryStringStore storeA, storeB;
    Device a(server.Url(), storeA, "Ada");
    Device b(server.Url(), storeB);
    for (Device* d : {&a, &b}) d->online->SignIn(nullptr);
    ASSERT_TRUE(a.Settle());
    ASSERT_TRUE(b.Settle());
    a.online->ReportScore(1240, "daily", nullptr);
    b.online->ReportScore(3100, "daily", nullptr);
    ASSERT_TRUE(a.PumpUntil([&] { return a.online->Outbox().empty(); }));
    ASSERT_TRUE(b.PumpUntil([&] { return b.online->Outbox().empty(); }));

    a.online->ShowLeaderboard("daily");
    ASSERT_TRUE(a.Settle());
    const GlobalBoard* board = a.online->GlobalScores("daily");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->top.size(), 2u);
    // Both devices register at the same time on separate workers, so either may become Trailblazer
    // 1001. The expected name is therefore read from the device.
    EXPECT_EQ(board->top[0].name, b.online->PlayerName());
    EXPECT_EQ(board->top[0].score, 3100);
    EXPECT_FALSE(board->top[0].isMe);
    EXPECT_EQ(board->top[1].name, "Ada");
    EXPECT_TRUE(board->top[1].isMe);
}

TEST(OnlineLeaderboardsOverHttp, TheDesktopStoreKeepsThePlayerAndTheOutboxInTheSaveFile) {
    const int port = FreePort();
    testing::TempDir dir;
    const std::string file = dir.Path() + "/prefs.sqlite3";
    {
        SqliteStringStore strings(file, nullptr);
        ASSERT_TRUE(strings.IsPersistent());
        Device d("http://127.0.0.1:" + std::to_string(port), strings);
        d.online->ReportScore(12, "level", nullptr);
        ASSERT_TRUE(d.Settle());
    }
    TinyLeaderboardServer server(port);
    SqliteStringStore strings(file, nullptr);
    Device d(server.Url(), strings);
    // Checked before the first Tick, so the report can only have come from the save file written
    // by the first device.
    ASSERT_EQ(d.online->Outbox().size(), 1u);
    ASSERT_TRUE(d.PumpUntil([&] { return d.online->Outbox().empty(); }));
    EXPECT_EQ(server.Board("level").size(), 1u);
    // The next launch is the same player.
    SqliteStringStore reopened(file, nullptr);
    Device again(server.Url(), reopened);
    // No Tick has run on this device, so the player and the name come from the file and not from
    // an answer of the server.
    EXPECT_TRUE(again.online->HasPlayer());
    EXPECT_EQ(again.online->PlayerName(), d.online->PlayerName());
}

TEST(OnlineLeaderboardsOverHttp, TheSimulatorNeverShowsTheTokenOrTheId) {
    TinyLeaderboardServer server;
    testing::TempDir dir;
    SimulatorOptions options;
    options.leaderboardUrl = server.Url();
    options.prefsFile = dir.Path() + "/prefs.sqlite3";
    Simulator sim(options);
    std::istringstream script("now 2026-12-22T08:00:00Z\nstart\nrun 1.5\nonline\nstate\nprefs\nrelaunch\nrun 1.5\nonline\nstate\nprefs\n");
    std::ostringstream out, err;
    EXPECT_EQ(sim.Run(script, out, err), 0) << err.str();
    const std::string printed = out.str() + err.str();
    // Finding this line shows that a player was registered and the outbox emptied. Without it, the
    // search for secrets below could pass on output that never involved the server.
    EXPECT_NE(printed.find(R"({"online":{"server":")" + server.Url() + R"(","hasPlayer":true,"name":"Trailblazer 1001","outbox":0}})"),
              std::string::npos)
        << printed;
    const std::vector<std::string> secrets = server.Tokens();
    // A second registration after the relaunch would make this four.
    ASSERT_EQ(secrets.size(), 2u);  // one player, kept across the relaunch
    for (const std::string& secret : secrets) EXPECT_EQ(printed.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace mt
