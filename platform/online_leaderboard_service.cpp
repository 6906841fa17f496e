/*
 * Puts the device's leaderboards and a server's boards behind one interface. A reported score goes
 * to the device, then into outbox_, from which Pump sends the oldest entry; the callback of that
 * request updates the state, clears isBusy_ and calls Pump again for the next step. Sign-up, name
 * and reports all pass through Pump, so a failed one holds back the others until nextTryAt_. Board
 * views bypass it, are not retried, and land in views_, with viewVersion_ telling a screen to
 * redraw. Tick must keep being called, since it polls the transport and resumes work whose wait is
 * over.
 */
#include "platform/online_leaderboard_service.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/json_support.h"

namespace mt {
namespace {

using json::Text;
using json::WholeNumber;

// The server's own words for a refusal, "status 400: score must be ..." .
std::string Reason(const HttpResponse& response) {
    // Status 0 stands for no HTTP answer, so there is no body to quote and the transport's own
    // error text is used instead.
    if (response.status == 0) return response.error.empty() ? "no answer" : "no answer (" + response.error + ")";
    std::string why = "status " + std::to_string(response.status);
    const std::string error = Text(json::Parse(response.body), "error");
    if (!error.empty()) why += ": " + error;
    return why;
}

// Keeps the server's order and skips an entry without a whole-number rank or score, so one bad
// entry does not cost the board. Ranks count from 1, so passing 0 as myRank marks no row as the
// player's.
std::vector<GlobalScoreRow> Rows(const json::Value& answer, long long myRank) {
    std::vector<GlobalScoreRow> rows;
    const json::Value* entries = json::Member(answer, "entries");
    if (entries == nullptr || !entries->IsArray()) return rows;
    for (const json::Value& entry : entries->Items()) {
        const auto rank = WholeNumber(entry, "rank");
        const auto score = WholeNumber(entry, "score");
        if (!rank || !score) continue;
        rows.push_back(GlobalScoreRow{*rank, Text(entry, "name"), *score, *rank == myRank});
    }
    return rows;
}

}  // namespace

// origin_ is computed from options_.serverUrl after the options were moved in; this relies on
// options_ being declared before origin_ in the class, because members are initialised in
// declaration order.
OnlineLeaderboardService::OnlineLeaderboardService(LeaderboardService& deviceBoards,
                                                   StringStore& store, HttpTransport& transport,
                                                   const Clock& clock,
                                                   OnlineLeaderboardOptions options)
    : device_(deviceBoards),
      store_(store),
      transport_(transport),
      clock_(clock),
      options_(std::move(options)),
      origin_(OriginOf(options_.serverUrl)) {
    // An empty origin_ is the switch for device-only play: LoadState, Pump, ReportScore and
    // ShowLeaderboard each test it before any server work.
    if (origin_.empty()) {
        Log("Leaderboard server '" + options_.serverUrl +
            "' is not an http or https address; showing this device's scores only.");
    } else {
        basePath_ = options_.serverUrl.substr(origin_.size());
        while (!basePath_.empty() && basePath_.back() == '/') basePath_.pop_back();
    }
    // Comes last because the store keys are built from origin_. It only restores state; nothing is
    // sent until a later Pump.
    LoadState();
}

// Callbacks hold a weak_ptr to isAlive_ and test whether it has expired, which happens when the
// member is destroyed right after this body. Keeping another shared_ptr to it anywhere would let
// late answers reach a dead service.
OnlineLeaderboardService::~OnlineLeaderboardService() { *isAlive_ = false; }

std::string OnlineLeaderboardService::OriginOf(const std::string& url) {
    std::string scheme;
    if (url.rfind("http://", 0) == 0) {
        scheme = "http://";
    } else if (url.rfind("https://", 0) == 0) {
        scheme = "https://";
    } else {
        return {};
    }
    // The host and port end at the first slash, question mark or hash, or at the end of the
    // address when there is none.
    const std::size_t end = url.find_first_of("/?#", scheme.size());
    const std::string authority = url.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size());
    // No user name or password in the address, and a host.
    if (authority.empty() || authority.find('@') != std::string::npos) return {};
    // Two spellings of a host then share the same store keys. Only A to Z are changed, byte by
    // byte, so the result does not depend on the locale.
    std::string lower = authority;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return scheme + lower;
}

void OnlineLeaderboardService::Activate() { device_.Activate(); }

void OnlineLeaderboardService::SignIn(Callback done) {
    // The device's boards are always there, so the game is signed in at once; the server's
    // player is asked for in the background.
    isSignedIn_ = true;
    // The caller's callback belongs to the device's sign-in; how the server's sign-up goes is
    // never reported through it.
    device_.SignIn(std::move(done));
    Pump();
}

bool OnlineLeaderboardService::IsSignedIn() const { return isSignedIn_ || device_.IsSignedIn(); }

void OnlineLeaderboardService::ReportScore(long long score, const std::string& leaderboardId,
                                           Callback done) {
    // The callback goes to the device's boards, so the caller hears nothing of the server's
    // verdict; a refusal there shows up in the log.
    device_.ReportScore(score, leaderboardId, std::move(done));
    if (origin_.empty() || !options_.boardName) return;
    const std::string board = options_.boardName(leaderboardId);
    if (board.empty()) return;
    // The entry removed here may be the one being sent right now, which is why SendReport's
    // callback looks its entry up by serial instead of removing the front.
    if (outbox_.size() >= kLongestOutbox) {
        Log("Leaderboard outbox for " + origin_ + " is full; its oldest score stays on this device only.");
        outbox_.erase(outbox_.begin());
    }
    std::string recording;
    if (recordingSource_ && board.rfind("daily-", 0) == 0) recording = recordingSource_(leaderboardId, score);
    outbox_.push_back(OutboxEntry{board, score, clock_.NowUtcMillis(), nextSerial_++, std::move(recording)});
    SaveOutbox();  // before anything is sent
    // Does nothing while another request is out or a wait is running; the saved entry then goes
    // with a later Pump.
    Pump();
}

// The requests go out before the screen opens, and GlobalScores keeps returning the previous view
// of this identifier, if any, until an answer changes it.
void OnlineLeaderboardService::ShowLeaderboard(const std::string& leaderboardId) {
    if (!origin_.empty() && options_.boardName) {
        const std::string board = options_.boardName(leaderboardId);
        if (!board.empty()) RequestView(leaderboardId, board);
    }
    device_.ShowLeaderboard(leaderboardId);
}

void OnlineLeaderboardService::SetShowHandler(ShowHandler handler) {
    device_.SetShowHandler(std::move(handler));
}

std::vector<ScoreEntry> OnlineLeaderboardService::BestScores(const std::string& leaderboardId) const {
    return device_.BestScores(leaderboardId);
}

// The pointer leads into views_. Adding other boards leaves it valid, but a failed request for
// this one erases the view, so fetch it again whenever GlobalScoresVersion has changed.
const GlobalBoard* OnlineLeaderboardService::GlobalScores(const std::string& leaderboardId) const {
    auto it = views_.find(leaderboardId);
    return it == views_.end() ? nullptr : &it->second;
}

// The reference leads into player_ and must not be kept: a 401 resets the player. kNone is static
// so that a reference can be returned without one.
const std::string& OnlineLeaderboardService::PlayerId() const {
    static const std::string kNone;
    return player_ ? player_->id : kNone;
}

const std::string& OnlineLeaderboardService::PlayerName() const {
    static const std::string kNone;
    return player_ ? player_->name : kNone;
}

// Callbacks run inside Poll and call Pump themselves; the extra Pump here picks up a retry whose
// time has come with no answer to trigger it.
void OnlineLeaderboardService::Tick() {
    transport_.Poll();
    Pump();
}

// Starts at most one request, in the order the work depends on: a player first, as the others need
// its token, then the name, then the oldest report.
void OnlineLeaderboardService::Pump() {
    if (origin_.empty() || isBusy_) return;
    // Zero means no wait. The wait covers all three kinds of request, whichever one failed.
    if (nextTryAt_ != 0 && clock_.NowUtcMillis() < nextTryAt_) return;
    if (!player_) {
        // Reports restored from an earlier run are reason enough to ask for a player, even before
        // SignIn is called.
        if (isSignedIn_ || !outbox_.empty()) SendSignUp();
        return;
    }
    // An empty nameSent_ differs from any wanted name, so a new player is sent the name again. A
    // refused name is recorded there too, or it would block the reports below for good.
    if (options_.playerName && nameSent_ != options_.playerName) {
        SendName();
        return;
    }
    if (!outbox_.empty()) SendReport();
}

// The path begins with a slash and basePath_ never ends with one, so "/api" and "/v1/players" join
// cleanly. An empty body gets no Content-Type.
HttpRequest OnlineLeaderboardService::Request(const char* method, std::string path, std::string body,
                                              bool withToken) const {
    HttpRequest request{method, origin_, basePath_ + path, {}, std::move(body)};
    request.headers.emplace_back("Accept", "application/json");
    if (!request.body.empty()) request.headers.emplace_back("Content-Type", "application/json");
    if (withToken && player_) request.headers.emplace_back("Authorization", "Bearer " + player_->token);
    return request;
}

// A 401 comes out as kDrop here, so SendName and SendReport must test for it before acting on the
// outcome.
OnlineLeaderboardService::Outcome OnlineLeaderboardService::Classify(const HttpResponse& response) const {
    const int status = response.status;
    if (status >= 200 && status < 300) return Outcome::kDone;
    // Refusals for good; every other answer (none at all, a server in trouble, too many
    // requests, a timeout, a redirect we do not follow) is worth another try.
    if (status >= 400 && status < 500 && status != 408 && status != 429) return Outcome::kDrop;
    return Outcome::kRetry;
}

void OnlineLeaderboardService::ScheduleRetry(const HttpResponse& response) {
    ++failures_;
    std::int64_t wait = kFirstRetryMillis;
    // The first failure waits 1 s, the second 2 s, the ninth 256 s; the tenth reaches 512 s and is
    // cut to 300 s below. Stopping at the limit also keeps a long run of failures from overflowing
    // the value.
    for (int i = 1; i < failures_ && wait < kLongestRetryMillis; ++i) wait *= 2;
    wait = std::min(wait, kLongestRetryMillis);
    if (response.status == 429 || response.status == 503) {
        // Retry-After in whole seconds (the server's form); a date is read as no advice.
        const std::string after = response.Header("retry-after");
        long long seconds = 0;
        const auto [end, error] = std::from_chars(after.data(), after.data() + after.size(), seconds);
        // The whole header must be a positive number; a partly read, negative or overflowing one
        // is ignored.
        if (error == std::errc{} && end == after.data() + after.size() && seconds > 0) {
            // The advice can lengthen the wait but not shorten it, and may go past the usual five
            // minutes up to an hour. On a fifth failure (16 s), "5" leaves 16 s and "30" gives 30
            // s; "7200" is cut to 3600 s.
            wait = std::max<std::int64_t>(wait, std::min<long long>(seconds, 3600) * 1000);
        }
    }
    // Only the first failure in a row is logged; Succeeded resets the count, so the next outage is
    // reported again.
    if (failures_ == 1) {
        Log("Leaderboard server " + origin_ + ": " + Reason(response) + "; trying again in " +
            std::to_string(wait / 1000) + " s.");
    }
    nextTryAt_ = clock_.NowUtcMillis() + wait;
}

// Called for refusals as well as acceptances: either way the server answered, so the next request
// need not wait.
void OnlineLeaderboardService::Succeeded() {
    if (failures_ > 0) Log("Leaderboard server " + origin_ + " answers again.");
    failures_ = 0;
    nextTryAt_ = 0;
}

void OnlineLeaderboardService::SendSignUp() {
    // Set before Send, so a callback that runs at once can clear it without being overwritten
    // afterwards.
    isBusy_ = true;
    std::weak_ptr<bool> alive = isAlive_;
    transport_.Send(Request("POST", "/v1/players", "{}", false), [this, alive](const HttpResponse& r) {
        if (alive.expired()) return;
        isBusy_ = false;
        const json::Value j = json::Parse(r.body);
        const std::string id = Text(j, "id"), token = Text(j, "token");
        // Nothing else can be sent without a token, so a refusal, or a success that carries no
        // token, is retried here rather than dropped.
        if (Classify(r) == Outcome::kDone && !token.empty()) {
            Succeeded();
            player_ = Player{id, token, Text(j, "name")};
            nameSent_.reset();
            SavePlayer();
            ++viewVersion_;
        } else {
            ScheduleRetry(r);
        }
        // After a success this goes straight on to the name or the outbox; after a failure it
        // stops at nextTryAt_.
        Pump();
    });
}

void OnlineLeaderboardService::SendName() {
    isBusy_ = true;
    // The callback takes this copy, so the name recorded in nameSent_ is the one that was really
    // sent.
    const std::string wanted = options_.playerName.value_or("");
    std::weak_ptr<bool> alive = isAlive_;
    transport_.Send(Request("PUT", "/v1/players/me/name", json::Writer().BeginObject().Key("name").Text(wanted).EndObject().Output(), true),
                    [this, alive, wanted](const HttpResponse& r) {
                        if (alive.expired()) return;
                        isBusy_ = false;
                        if (r.status == 401) {
                            ForgetPlayer();
                            ScheduleRetry(r);
                        } else if (const Outcome outcome = Classify(r); outcome == Outcome::kRetry) {
                            ScheduleRetry(r);
                        } else {
                            Succeeded();
                            if (outcome == Outcome::kDrop) {
                                Log("Leaderboard server " + origin_ + " refused the name \"" + wanted +
                                    "\" (" + Reason(r) + ").");
                            } else if (player_) {
                                // The server's version of the name wins when the answer holds one;
                                // otherwise the stored name stays.
                                const std::string name = Text(json::Parse(r.body), "name");
                                if (!name.empty()) player_->name = name;
                            }
                            // Asked once: a refused name is not asked again until it changes.
                            nameSent_ = wanted;
                            SavePlayer();
                        }
                        Pump();
                    });
}

void OnlineLeaderboardService::SendReport() {
    isBusy_ = true;
    // This reference is used only up to Send. The outbox can grow or lose entries while the
    // request is out, so the callback works from its own copy.
    const OutboxEntry& front = outbox_.front();
    // What the answer needs of it: the recording stays in the outbox only.
    const OutboxEntry entry{front.board, front.score, front.madeAtUtcMillis, front.serial, {}};
    json::Writer body;
    body.BeginObject().Key("score").Number(front.score);
    if (!front.recording.empty()) body.Key("recording").Text(front.recording);
    HttpRequest request = Request("POST", "/v1/boards/" + front.board + "/scores", body.EndObject().Output(), true);
    request.gzipBody = !front.recording.empty();
    std::weak_ptr<bool> alive = isAlive_;
    transport_.Send(
        std::move(request),
        [this, alive, entry](const HttpResponse& r) {
            if (alive.expired()) return;
            isBusy_ = false;
            const Outcome outcome = Classify(r);
            if (r.status == 401) {
                // The server no longer knows the token (its data was reset): a new player, and
                // the report waits for it.
                ForgetPlayer();
                // Waiting even after a 401 keeps a server that rejects the tokens it hands out
                // from causing an endless quick loop of sign-ups.
                ScheduleRetry(r);
            } else if (outcome == Outcome::kRetry) {
                ScheduleRetry(r);
            } else {
                Succeeded();
                if (outcome == Outcome::kDrop) {
                    Log("Leaderboard server " + origin_ + " refused a score of " +
                        std::to_string(entry.score) + " on " + entry.board + " (" + Reason(r) +
                        "); it is kept on this device only.");
                }
                // The one sent, wherever it is now (a full outbox may have let older ones go).
                const auto sent = std::find_if(outbox_.begin(), outbox_.end(),
                                               [&](const OutboxEntry& e) { return e.serial == entry.serial; });
                // The entry leaves the outbox only after an answer, so a process that ends before
                // the save below sends the same report again on its next launch.
                if (sent != outbox_.end()) outbox_.erase(sent);
                SaveOutbox();
            }
            Pump();
        });
}

void OnlineLeaderboardService::RequestView(const std::string& leaderboardId, const std::string& board) {
    std::weak_ptr<bool> alive = isAlive_;
    // Dropping the view makes GlobalScores return nullptr, so the screen falls back to the
    // device's scores. It uses the service directly, so call it only after the alive check.
    auto failed = [this, leaderboardId] {
        if (views_.erase(leaderboardId) != 0) ++viewVersion_;
    };
    transport_.Send(Request("GET", "/v1/boards/" + board + "/top?limit=" + std::to_string(kTopRows), "", false),
                    [this, alive, leaderboardId, board, failed](const HttpResponse& r) {
                        if (alive.expired()) return;
                        const json::Value j = json::Parse(r.body);
                        if (r.status != 200 || !j.IsObject()) {
                            failed();
                            return;
                        }
                        // A first showing creates an empty view here, whose blank board name
                        // differs from the requested one, so it is set up by the next step as
                        // well.
                        GlobalBoard& view = views_[leaderboardId];
                        // A new day's board shares the identifier: nothing of the old one stays.
                        if (view.board != board) view = GlobalBoard{board, 0, {}, {}};
                        view.total = WholeNumber(j, "total").value_or(0);
                        // The top answer does not say which row is the player's. The rank from an
                        // earlier answer for the same board fills in until the second request
                        // corrects it; 0 marks no row.
                        long long myRank = 0;
                        for (const GlobalScoreRow& row : view.aroundMe) {
                            if (row.isMe) myRank = row.rank;
                        }
                        view.top = Rows(j, myRank);
                        ++viewVersion_;
                    });
    // The rows around the player need a token, so before sign-up only the top is asked for.
    if (!player_) return;
    const std::string path = "/v1/boards/" + board + "/around/me?above=" + std::to_string(kNeighbours) +
                             "&below=" + std::to_string(kNeighbours);
    transport_.Send(Request("GET", path, "", true), [this, alive, leaderboardId, board](const HttpResponse& r) {
        if (alive.expired()) return;
        const json::Value j = json::Parse(r.body);
        if (r.status != 200 || !j.IsObject()) return;  // the top alone still shows
        auto it = views_.find(leaderboardId);
        if (it == views_.end() || it->second.board != board) return;  // the top has not come
        GlobalBoard& view = it->second;
        const json::Value* me = json::Member(j, "me");
        // An answer without the player's own rank counts as rank 0, which empties aroundMe and
        // unmarks the top rows.
        const long long myRank = me != nullptr ? WholeNumber(*me, "rank").value_or(0) : 0;
        view.aroundMe = myRank > 0 ? Rows(j, myRank) : std::vector<GlobalScoreRow>{};
        // The top may carry marks from an older rank. If the player went from 7 to 3, row 3 gains
        // the mark and row 7 loses it.
        for (GlobalScoreRow& row : view.top) row.isMe = myRank > 0 && row.rank == myRank;
        if (const auto total = WholeNumber(j, "total")) view.total = *total;
        ++viewVersion_;
    });
}

void OnlineLeaderboardService::LoadState() {
    if (origin_.empty()) return;
    if (const auto text = store_.Get(Key("player"))) {
        const json::Value j = json::Parse(*text);
        const std::string token = Text(j, "token");
        // A stored player without a token cannot send anything, so it counts as none and Pump asks
        // for a new one.
        if (!token.empty()) {
            player_ = Player{Text(j, "id"), token, Text(j, "name")};
            nameSent_ = json::String(j, "nameSent");
        }
    }
    if (const auto text = store_.Get(Key("outbox"))) {
        const json::Value j = json::Parse(*text);
        if (!j.IsArray()) {
            Log("Leaderboard outbox for " + origin_ + " cannot be read; its scores stay on this device.");
            return;
        }
        for (const json::Value& e : j.Items()) {
            const std::string board = Text(e, "board");
            const auto score = WholeNumber(e, "score");
            if (board.empty() || !score) continue;
            // Serials are not stored; fresh ones are enough, as they only tell entries apart
            // within one run. Stored order is kept, so the oldest report still goes first.
            outbox_.push_back(OutboxEntry{board, *score, WholeNumber(e, "made").value_or(0), nextSerial_++,
                                          json::String(e, "recording").value_or("")});
        }
    }
}

// Rewrites the whole list each time. The field names must match those LoadState reads, and a
// missing recording is read back as an empty one.
void OnlineLeaderboardService::SaveOutbox() {
    if (outbox_.empty()) {
        store_.Erase(Key("outbox"));
        return;
    }
    json::Writer w;
    w.BeginArray();
    for (const OutboxEntry& e : outbox_) {
        w.BeginObject().Key("board").Text(e.board).Key("made").Number(e.madeAtUtcMillis);
        w.Key("score").Number(e.score);
        if (!e.recording.empty()) w.Key("recording").Text(e.recording);
        w.EndObject();
    }
    store_.Set(Key("outbox"), w.EndArray().Output());
}

// Without a player the key is erased, so a forgotten token does not come back at the next launch.
// nameSent is left out when empty, which LoadState takes as a name still to be sent.
void OnlineLeaderboardService::SavePlayer() {
    if (!player_) {
        store_.Erase(Key("player"));
        return;
    }
    json::Writer w;
    w.BeginObject().Key("id").Text(player_->id).Key("name").Text(player_->name);
    if (nameSent_) w.Key("nameSent").Text(*nameSent_);
    store_.Set(Key("player"), w.Key("token").Text(player_->token).EndObject().Output());
}

// Leaves the outbox alone, so waiting reports go out under the next player. Callers schedule a
// retry afterwards, which delays that sign-up.
void OnlineLeaderboardService::ForgetPlayer() {
    Log("Leaderboard server " + origin_ + " no longer knows this player; asking for a new one.");
    player_.reset();
    nameSent_.reset();
    SavePlayer();
}

void OnlineLeaderboardService::Log(const std::string& line) const {
    if (options_.log) options_.log(line);
}

}  // namespace mt
