// The routes: players, scores, the top of a board and the rows around the caller.
#include "server/leaderboard_server.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "progress/attempt_seed.h"
#include "server/attempt_seeds.h"
#include "server/boards.h"
#include "server/players.h"

namespace mt::server {

namespace {

using json = nlohmann::json;

void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Gives each refusal the same shape, an object with an "error" text. The error handler in Routes
// leaves a body set here as it is.
void Fail(httplib::Response& res, int status, const std::string& message) {
    Answer(res, status, json{{"error", message}});
}

void Unavailable(httplib::Response& res) {
    res.set_header("Retry-After", "1");
    Fail(res, 503, "the leaderboard store is unavailable, try again");
}

// Copies by length, so zero bytes inside the text survive. A null reply or one of another type
// gives empty text, which lets callers compare kinds without testing for null first.
std::string ReplyText(const redisReply* reply) {
    if (!reply || (reply->type != REDIS_REPLY_STRING && reply->type != REDIS_REPLY_STATUS)) return {};
    return std::string(reply->str, reply->len);
}

// Takes a number sent either as a Redis integer or as text. Null and text that does not start with
// a number give 0, so a caller that must tell these from a real 0 has to check the reply's shape
// first.
std::int64_t ReplyInt(const redisReply* reply) {
    if (!reply) return 0;
    if (reply->type == REDIS_REPLY_INTEGER) return reply->integer;
    std::int64_t value = 0;
    const std::string text = ReplyText(reply);
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Vouches for the length and not for the types of the elements; those are read through ReplyText
// and ReplyInt, which accept any type.
bool IsArray(const redisReply* reply, std::size_t atLeast) {
    return reply && reply->type == REDIS_REPLY_ARRAY && reply->elements >= atLeast;
}

// A row of a board: id, sorted value, receipt time, name.
json Row(const redisReply* row, std::int64_t rank) {
    // A row that is too short becomes JSON null in the list, so the ranks of the rows after it do
    // not shift.
    if (!IsArray(row, 4)) return nullptr;
    // Redis keeps sorted-set scores as doubles. SortValue stays below 2^53, so the way through a
    // double loses nothing before ScoreOfValue drops the tie bits.
    const double value = std::strtod(ReplyText(row->element[1]).c_str(), nullptr);
    const auto at = ReplyInt(row->element[2]);
    return json{{"rank", rank},
                {"name", ReplyText(row->element[3])},
                {"score", ScoreOfValue(static_cast<std::uint64_t>(value))},
                {"at", FormatIsoUtc(at)}};
}

// A whole number in [low, high] from a query parameter, or its default when absent.
std::optional<int> QueryInt(const httplib::Request& req, const char* name, int fallback, int low, int high) {
    // An absent parameter and a bad one differ: the first gives the default, the second nullopt,
    // which the routes answer with 400.
    if (!req.has_param(name)) return fallback;
    const std::string text = req.get_param_value(name);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The pointer test refuses trailing text: "10abc" parses as 10 but stops before the end. An
    // empty value fails through `ec`.
    if (ec != std::errc{} || ptr != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// The key is made from the token's hash, so the token itself does not appear among the keys sent
// to Redis.
std::string AuthKey(std::string_view token) { return "mt:auth:" + TokenHash(token); }
std::string BoardKey(const Board& board) { return "mt:board:" + board.name; }
std::string AtKey(const Board& board) { return "mt:at:" + board.name; }

// An absent header leaves the value at 0.
std::uint64_t ContentLength(const httplib::Request& req) {
    const std::string text = req.get_header_value("Content-Length");
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The strict comparison asks for at least one character between prefix and suffix:
// "/v1/boards//scores" is 18 long, exactly their sum, and does not match. It also keeps the two
// from overlapping.
bool IsScoresPath(const std::string& path) {
    constexpr std::string_view prefix = "/v1/boards/", suffix = "/scores";
    return path.size() > prefix.size() + suffix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// What a replayer said, for a refusal: at most `limit` bytes, cut at a character's start.
std::string Clipped(const std::string& text, std::size_t limit = 160) {
    if (text.size() <= limit) return text;
    // In UTF-8 a byte of the form 10xxxxxx continues a character. If a three-byte character starts
    // at 159 and the limit is 160, the cut moves back to 159 and leaves that character out whole.
    // Half a character would make the JSON library's dump() throw in Answer.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // The ellipsis comes on top of the limit, which counts the kept text alone.
    return text.substr(0, end) + "…";
}

}  // namespace

// Refuses, before it is read, a body that no route would take: one of unknown length (every
// client sends a Content-Length), and on any route but a score's one over maxBodyBytes or
// packed (so nothing but a score's body is ever unpacked). A score's body is measured as it is
// read.
bool LeaderboardServer::RefuseBody(const httplib::Request& req, httplib::Response& res) const {
    // True means the refusal is already written and the caller must stop. The GET routes do not
    // use a body, so those requests pass.
    if (req.method != "POST" && req.method != "PUT") return false;
    const auto refuse = [&](int status, const std::string& message) {
        // The body stays unread, and on a kept connection its bytes would be taken for the next
        // request.
        res.set_header("Connection", "close");
        Fail(res, status, message);
        return true;
    };
    if (req.has_header("Transfer-Encoding")) return refuse(411, "a body needs a Content-Length");
    const std::uint64_t length = ContentLength(req);
    // cpp-httplib reads past a score's body that is too large (answered below), which keeps the
    // connection usable.
    if (IsScoresPath(req.path)) return false;
    if (length > options.maxBodyBytes) return refuse(413, "the body is over 4 KB");
    // "identity" is HTTP's name for a body that is not packed, so it counts the same as no header.
    const std::string encoding = req.get_header_value("Content-Encoding");
    if (!encoding.empty() && encoding != "identity") return refuse(415, "only a score's body may be packed");
    return false;
}

// The parameter hides the member of the same name and has been moved from by the time the slots
// are made, hence `this->options`.
LeaderboardServer::LeaderboardServer(RedisPool& redis, ServerOptions options)
    : redis(redis), options(std::move(options)), replaySlots(this->options.replaysAtOnce) {
    // Each script the handlers run is registered before the first route exists.
    for (Script* script : {&createPlayer, &rename, &submit, &enter, &top, &around}) redis.Register(*script);
    Routes();
}

// Sends a changing command together with the checks that tell whether it will last. Nullopt means
// "not confirmed", not "not done": when WAIT runs out of time, the primary has still carried out
// the command. Callers answer 503, and a client that tries again may repeat a write that took
// effect.
std::optional<Reply> LeaderboardServer::Write(Command command) {
    // Wait for one replica when the primary had one connected at the last look; with none, the
    // primary's word is all there is (a single node, or a failover that left no replica).
    const bool hasReplica = redis.ConnectedReplicas() > 0;
    // Replies come back in the order sent: the command's at 0, WAIT's at 1 if it was sent, ROLE's
    // last. Without WAIT, index 1 is ROLE's, so `hasReplica` must be tested before that index is
    // read as a count.
    std::vector<Command> commands{std::move(command)};
    if (hasReplica) commands.push_back(Plain({"WAIT", "1", std::to_string(options.replicaWaitMs)}));
    commands.push_back(Plain({"ROLE"}));
    auto replies = redis.Pipeline(commands);
    // Checking the count first makes the fixed indexes below valid.
    if (!replies || replies->size() != commands.size()) return std::nullopt;
    Reply& result = (*replies)[0];
    if (!result || result->type == REDIS_REPLY_ERROR) {
        if (result) std::cerr << "redis: " << ReplyText(result.get()) << "\n";
        return std::nullopt;
    }
    const std::size_t replicas = redis.NoteRole(replies->back().get());
    // Zero acknowledgements count as a failure only while the primary still lists a replica. With
    // WAIT at 0 and one replica listed the write is unconfirmed; with none listed there is nobody
    // left to confirm it, and the result stands.
    if (hasReplica && ReplyInt((*replies)[1].get()) < 1 && replicas > 0) return std::nullopt;
    return std::move(result);
}

// Called once, from the constructor. Several handlers capture `this`, so the object must stay at
// its address for as long as the server runs.
void LeaderboardServer::Routes() {
    // The largest body of all, a daily score's recording; every other route keeps to
    // maxBodyBytes (below, before its body is read).
    http.set_payload_max_length(options.maxRecordingBodyBytes);
    // Answers are small: send them at once rather than wait for the client's acknowledgement.
    http.set_tcp_nodelay(true);
    // Every error leaves as JSON, also those cpp-httplib answers itself (404, 413, 400).
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // A route that called Fail has its own message, which must not be replaced by the general
        // one for its status.
        if (!res.body.empty()) return;
        const char* message = res.status == 404   ? "no such route"
                              : res.status == 413 ? "the body is too large"
                              : res.status == 405 ? "method not allowed"
                                                  : "bad request";
        Fail(res, res.status, message);
    });
    // Whatever a handler throws reaches the client as this fixed text; the exception's own message
    // is not sent.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Fail(res, 500, "internal error");
    });
    // CORS for the configured origins only; a preflight from any other origin is refused.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // A request without an Origin, as from a client that is not a browser, gets no CORS
        // headers but still goes on to its route, unless it is an OPTIONS request.
        const std::string origin = req.get_header_value("Origin");
        const bool isAllowed = !origin.empty() && options.corsOrigins.count(origin) > 0;
        if (isAllowed) {
            res.set_header("Access-Control-Allow-Origin", origin);
            // The answer differs by origin, so a shared cache must not hand one origin's copy to
            // another.
            res.set_header("Vary", "Origin");
            // Browsers hide this header from a page's script unless it is named here, and the 429
            // and 503 answers rely on it.
            res.set_header("Access-Control-Expose-Headers", "Retry-After");
        }
        if (req.method == "OPTIONS") {
            if (!isAllowed) {
                Fail(res, 403, "origin not allowed");
                return httplib::Server::HandlerResponse::Handled;
            }
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
            // A browser asks before it sends any of these across origins: the bearer token, a JSON
            // content type and a packed body. A route that needs another such header must add it
            // here.
            res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Content-Encoding");
            res.set_header("Access-Control-Max-Age", "600");
            return httplib::Server::HandlerResponse::Handled;
        }
        // After the CORS headers, so that a page can read the refusal.
        if (RefuseBody(req, res)) return httplib::Server::HandlerResponse::Handled;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Method, path and status only: never a header (the token) nor a body.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Only answers of 500 and above are logged, so refused requests leave no line.
        if (res.status >= 500) std::cerr << req.method << " " << req.path << " " << res.status << "\n";
    });

    http.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) { Answer(res, 200, {{"ok", true}}); });
    http.Post("/v1/players", [this](const auto& req, auto& res) { CreatePlayer(req, res); });
    http.Put("/v1/players/me/name", [this](const auto& req, auto& res) { Rename(req, res); });
    // A score's body is read here, unpacked as it arrives, up to maxUnpackedBodyBytes.
    http.Post(R"(/v1/boards/([^/]+)/scores)",
              [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                  std::string body;
                  bool isTooLarge = false;
                  const bool isRead = reader([&](const char* data, std::size_t size) {
                      // Tested before the append, so `body` never grows past the limit, however
                      // far a packed body unpacks.
                      if (body.size() + size > options.maxUnpackedBodyBytes) {
                          isTooLarge = true;
                          return false;
                      }
                      body.append(data, size);
                      return true;
                  });
                  if (isRead) return Submit(req, res, body);
                  // The rest of the body was not read: the connection cannot carry another request.
                  res.set_header("Connection", "close");
                  // The flag comes first because a false result from the reader does not say who
                  // stopped it. Without the flag, the status set by cpp-httplib tells a body that
                  // is too large from an encoding it cannot unpack.
                  if (isTooLarge) return Fail(res, 413, "the body unpacks to over 8 MB");
                  if (res.status == 413) return Fail(res, 413, "the body is over 256 KB");
                  if (res.status == 415) return Fail(res, 415, "a body is plain or gzip");
                  Fail(res, 400, "the body cannot be read");
              });
    // The empty text goes through the same checks and gets no further than the JSON test in
    // Submit, since it is not JSON.
    http.Post(R"(/v1/boards/([^/]+)/scores)", [this](const httplib::Request& req, httplib::Response& res) {
        Submit(req, res, req.body);  // no body at all
    });
    http.Get(R"(/v1/boards/([^/]+)/top)", [this](const auto& req, auto& res) { Top(req, res); });
    http.Get(R"(/v1/boards/([^/]+)/around/me)", [this](const auto& req, auto& res) { Around(req, res); });
}

// Needs no token, since this is where one is made. The answer is the place where the client learns
// its token: the script is given a key made from the hash, and neither its keys nor its arguments
// hold the token.
void LeaderboardServer::CreatePlayer(const httplib::Request&, httplib::Response& res) {
    const std::string id = NewPlayerId();
    const std::string token = NewToken();
    const std::string name = GeneratedPlayerName();
    auto reply = Write(EvalScript(createPlayer, {AuthKey(token), "mt:player:" + id},
                                  {std::to_string(options.clock.Now()), id, name}));
    if (!reply) return Unavailable(res);
    // The script reports success as 1. Any other reply ends here, and the id and token just made
    // are not sent.
    if (ReplyInt(reply->get()) != 1) return Fail(res, 500, "could not create a player");
    Answer(res, 201, {{"id", id}, {"token", token}, {"name", name}});
}

// Checks the token's form here and leaves it to the script to say whether the token is known. An
// unknown token therefore gets its 401 only after the body has passed.
void LeaderboardServer::Rename(const httplib::Request& req, httplib::Response& res) {
    const std::string authorization = req.get_header_value("Authorization");
    const auto token = BearerToken(authorization);
    if (!token) return Fail(res, 401, "missing or malformed bearer token");
    // The last argument turns exceptions off: bad JSON comes back as a discarded value and is
    // answered with 400, where a throw would end as 500.
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Fail(res, 400, "the body is not a JSON object");
    const auto field = body.find("name");
    if (field == body.end() || !field->is_string()) return Fail(res, 400, "\"name\" must be a string");
    // The normalised name is both stored and sent back, so a client should show the name from the
    // answer rather than what was typed.
    const auto name = NormalisePlayerName(field->get<std::string>());
    if (!name) return Fail(res, 400, "a name is 1 to 16 printable characters");
    auto reply = Write(EvalScript(rename, {AuthKey(*token)}, {std::to_string(options.clock.Now()), *name}));
    if (!reply) return Unavailable(res);
    // Success is a string reply; anything else is taken as a token the store does not know.
    if ((*reply)->type != REDIS_REPLY_STRING) return Fail(res, 401, "unknown token");
    Answer(res, 200, {{"name", *name}});
}

// Checks what needs no store first: board, token form, body and day. A daily score then goes
// through the `enter` script and, if it would place high enough, through Verify. The `submit`
// script comes last, so a score refused on the way is not put on the board.
void LeaderboardServer::Submit(const httplib::Request& req, httplib::Response& res, const std::string& text) {
    // Read once and used throughout. A score that arrives before the board closes keeps its
    // receipt time for the tie-break, even if its replay ends after closing.
    const UtcMillis now = options.clock.Now();
    const auto board = ParseBoard(req.matches[1].str());
    if (!board) return Fail(res, 400, "a board is \"level\" or \"daily-YYYY-MM-DD\"");
    const std::string authorization = req.get_header_value("Authorization");
    const auto token = BearerToken(authorization);
    if (!token) return Fail(res, 401, "missing or malformed bearer token");
    const json body = json::parse(text, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Fail(res, 400, "the body is not a JSON object");
    const auto field = body.find("score");
    if (field == body.end() || !field->is_number()) return Fail(res, 400, "\"score\" must be a number");
    std::int64_t score = 0;
    // Whole numbers may be written either way: 1000 takes this branch, while 1e3 parses as
    // floating point and takes the other, with the same result.
    if (field->is_number_integer()) {
        // Integers beyond int64 are parsed as unsigned or floating point and fail below.
        if (field->is_number_unsigned() && field->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxScore)) {
            // Compared while still unsigned, because a value above the int64 range would turn
            // negative in the conversion. A negative number such as -5 skips this test and fails
            // the range check after the branches.
            return Fail(res, 400, "\"score\" must be at most 1000000000");
        }
        score = field->get<std::int64_t>();
    } else {
        const double value = field->get<double>();
        if (std::floor(value) != value) return Fail(res, 400, "\"score\" must be a whole number");
        // The range is tested before the cast, since casting a double that does not fit in an
        // int64 is undefined.
        if (value < 0 || value > static_cast<double>(kMaxScore)) {
            return Fail(res, 400, "\"score\" must be from 0 to 1000000000");
        }
        score = static_cast<std::int64_t>(value);
    }
    if (score < 0 || score > kMaxScore) return Fail(res, 400, "\"score\" must be from 0 to 1000000000");
    std::string recording;
    // A null recording counts as none.
    if (const auto it = body.find("recording"); it != body.end() && !it->is_null()) {
        if (!it->is_string()) return Fail(res, 400, "\"recording\" must be a string");
        recording = it->get<std::string>();
    }
    // Only a daily score's recording earns the larger body, packed or unpacked.
    if ((!board->isDaily || recording.empty()) &&
        std::max<std::uint64_t>(ContentLength(req), text.size()) > options.maxBodyBytes) {
        // The header gives the size as sent and `text` the unpacked size. The larger one counts,
        // so packing does not bring a level score under the limit.
        return Fail(res, 413, "the body is over 4 KB");
    }
    // "daily-2026-12-25" takes scores from 07:00 UTC on the 25th up to and including 08:00 UTC on
    // the 26th.
    if (!board->HasBegunAt(now)) return Fail(res, 400, "that challenge day has not begun");
    if (board->IsClosedAt(now)) return Fail(res, 409, "that challenge day has ended");

    const std::string value = std::to_string(SortValue(*board, score, now));
    const std::string rateLimit = std::to_string(options.submissionsPerMinute);
    // Rounds the wait up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2. A missing or
    // zero wait becomes 1 ms and so 1 second, which keeps the header from saying 0.
    const auto tooMany = [&](const redisReply* r) {
        const auto waitMs = std::max<std::int64_t>(IsArray(r, 2) ? ReplyInt(r->element[1]) : 1, 1);
        res.set_header("Retry-After", std::to_string((waitMs + 999) / 1000));
        Fail(res, 429, "more than 30 submissions a minute");
    };
    // Set once `enter` has counted the submission. `submit` then gets a rate limit of "0", so that
    // one daily score is not counted twice.
    bool isCounted = false;
    if (board->isDaily) {
        // Who sends it and where it would rank, before any replay (which counts as a submission).
        auto entry = Write(EvalScript(enter, {AuthKey(*token), BoardKey(*board)},
                                      {std::to_string(now), value, rateLimit, "60000"}));
        if (!entry) return Unavailable(res);
        // Points into `entry`, which must stay alive while `r` is read.
        const redisReply* r = entry->get();
        const std::string kind = IsArray(r, 1) ? ReplyText(r->element[0]) : "";
        if (kind == "unauthorized") return Fail(res, 401, "unknown token");
        if (kind == "rate") return tooMany(r);
        if (kind != "ok" || !IsArray(r, 3)) return Fail(res, 500, "unexpected answer from the store");
        isCounted = true;
        // The comparison is strict: with `checkedPlaces` at 100, a position of 99 is replayed and
        // 100 is not. A score further down needs no recording and goes straight to `submit`.
        const bool wouldRank = ReplyInt(r->element[2]) < options.checkedPlaces;
        if (wouldRank) {
            if (recording.empty()) return Fail(res, 422, "a daily score needs its recording");
            // On false, Verify has already written the answer.
            if (!Verify(*board, ReplyText(r->element[1]), score, recording, res)) return;
        }
    }

    // The script receives the token again and can still answer "unauthorized". Other scores may
    // have come in during a replay, so the rank sent back is the one from this call and not the
    // one from `enter`.
    auto reply = Write(EvalScript(submit, {AuthKey(*token), BoardKey(*board), AtKey(*board)},
                                  {std::to_string(now), value, std::to_string(board->ExpiresAt()),
                                   isCounted ? "0" : rateLimit, "60000"}));
    if (!reply) return Unavailable(res);
    const redisReply* r = reply->get();
    const std::string kind = IsArray(r, 1) ? ReplyText(r->element[0]) : "";
    if (kind == "unauthorized") return Fail(res, 401, "unknown token");
    if (kind == "rate") return tooMany(r);
    if (kind != "ok" || !IsArray(r, 4)) return Fail(res, 500, "unexpected answer from the store");
    // The store answers with the packed value, so the tie bits have to come off before the client
    // sees a score.
    const double best = std::strtod(ReplyText(r->element[1]).c_str(), nullptr);
    Answer(res, 200, {{"best", ScoreOfValue(static_cast<std::uint64_t>(best))},
                      {"rank", ReplyInt(r->element[2]) + 1},
                      {"total", ReplyInt(r->element[3])}});
}

// Returns true only if the replay agrees with the claim on every point tested below; otherwise it
// fills `res` and returns false. It expects a daily board, because it cuts the day out of the
// board's name.
bool LeaderboardServer::Verify(const Board& board, const std::string& playerId, std::int64_t score,
                               const std::string& recording, httplib::Response& res) {
    // The submission was counted by `enter` before this point, so a sender who is told to try
    // again uses up another one of the minute's allowance.
    if (!replaySlots.TryTake()) {
        res.set_header("Retry-After", "1");
        Fail(res, 503, "too many scores are being checked, try again");
        return false;
    }
    // Declared outside the block so that the result outlives the slot.
    ReplayRun run;
    {
        // The destructor gives the slot back even if the replay throws. The inner block ends the
        // hold as soon as the replay is over, before the verdict is judged.
        struct Taken {
            ReplaySlots& slots;
            ~Taken() { slots.Give(); }
        } taken{replaySlots};
        run = RunReplayer(options.replayer, recording, options.replayLimits);
    }
    // Here the replayer could not do its work, which says nothing about the recording. The detail
    // goes to the log alone, and the sender gets a 503 with a longer wait instead of a 422.
    if (run.outcome == ReplayRun::Outcome::kUnavailable) {
        std::cerr << "replayer " << options.replayer << ": " << run.problem << "\n";
        res.set_header("Retry-After", "60");
        Fail(res, 503, "scores cannot be checked now, try again");
        return false;
    }
    // Returns false so that each check below can refuse and leave in one statement.
    const auto refuse = [&](const std::string& reason) {
        Fail(res, 422, reason);
        return false;
    };
    // Both other outcomes have to be handled before the verdict is read.
    if (run.outcome == ReplayRun::Outcome::kRefused) return refuse(run.problem);
    const ReplayVerdict& v = run.verdict;
    // Turns "daily-2026-12-25" into "2026-12-25", the form the verdict's day is compared in.
    const std::string day = board.name.substr(std::string_view("daily-").size());
    if (!v.ok) {
        return refuse("the recording cannot be replayed: " + (v.reason.empty() ? "no reason" : Clipped(v.reason)));
    }
    // A recording can replay perfectly and still belong to another day's board.
    if (v.day != day) {
        return refuse(v.day.empty() ? "the recording is not of a challenge day"
                                    : "the recording is of " + Clipped(v.day, 32) + ", not of " + day);
    }
    // An attempt begun before the device had its online id (a first launch, offline or before
    // the sign-in answered) is named by the device's own local id: that one anybody holding the
    // recording may send; an online id must be the sender's.
    const bool isLocalPlayer = v.playerId.rfind(kLocalPlayerPrefix, 0) == 0;
    if (v.playerId != playerId && !isLocalPlayer) return refuse("the recording is another player's");
    // Derived from the player id in the recording, not the sender's, because the two differ for an
    // attempt begun under a local id. The day is already known to match the board's.
    if (v.seed != ExpectedAttemptSeed(v.day, v.playerId, v.attempt)) {
        return refuse("the recording's seed is not its attempt's");
    }
    // A claimed score is not negative, so the next test would refuse this too; testing it first
    // gives the clearer reason.
    if (v.dailyScore < 0) return refuse("the replay makes no score for the day");
    // The scores must be equal: with a replay of 1200, a claim of 1000 is refused just as 1500 is.
    if (v.dailyScore != score) {
        return refuse("the replay scores " + std::to_string(v.dailyScore) + ", not " + std::to_string(score));
    }
    return true;
}

// Open to anyone, without a token. It goes to the pipeline directly and not through Write, so a
// read does not wait for a replica.
void LeaderboardServer::Top(const httplib::Request& req, httplib::Response& res) {
    const auto board = ParseBoard(req.matches[1].str());
    if (!board) return Fail(res, 404, "no such board");
    const auto limit = QueryInt(req, "limit", 10, 1, 100);
    if (!limit) return Fail(res, 400, "limit is a whole number from 1 to 100");
    auto replies = redis.Pipeline({EvalScript(
        top, {BoardKey(*board), AtKey(*board)},
        {std::to_string(options.clock.Now()), std::to_string(board->ExpiresAt()), std::to_string(*limit)})});
    // An error reply is not an array, so a failed script is answered as an unavailable store.
    if (!replies || replies->size() != 1 || !IsArray((*replies)[0].get(), 1)) return Unavailable(res);
    const redisReply* r = (*replies)[0].get();
    json entries = json::array();
    // Element 0 holds the total and the rows start at 1, so the index is also the rank.
    for (std::size_t i = 1; i < r->elements; ++i) entries.push_back(Row(r->element[i], static_cast<std::int64_t>(i)));
    Answer(res, 200, {{"board", board->name}, {"total", ReplyInt(r->element[0])}, {"entries", entries}});
}

// Like Top, it skips Write, but it needs a token to know whose rows to centre on.
void LeaderboardServer::Around(const httplib::Request& req, httplib::Response& res) {
    const auto board = ParseBoard(req.matches[1].str());
    if (!board) return Fail(res, 404, "no such board");
    const std::string authorization = req.get_header_value("Authorization");
    const auto token = BearerToken(authorization);
    if (!token) return Fail(res, 401, "missing or malformed bearer token");
    const auto above = QueryInt(req, "above", 5, 0, 50);
    const auto below = QueryInt(req, "below", 5, 0, 50);
    if (!above || !below) return Fail(res, 400, "above and below are whole numbers from 0 to 50");
    auto replies = redis.Pipeline({EvalScript(around, {AuthKey(*token), BoardKey(*board), AtKey(*board)},
                                              {std::to_string(options.clock.Now()), std::to_string(board->ExpiresAt()),
                                               std::to_string(*above), std::to_string(*below)})});
    if (!replies || replies->size() != 1 || !IsArray((*replies)[0].get(), 1)) return Unavailable(res);
    const redisReply* r = (*replies)[0].get();
    // Tested before the length, since this answer may hold a single element and would otherwise be
    // reported as a 500.
    if (ReplyText(r->element[0]) == "unauthorized") return Fail(res, 401, "unknown token");
    if (!IsArray(r, 4)) return Fail(res, 500, "unexpected answer from the store");
    const auto mine = ReplyInt(r->element[2]);
    const auto first = ReplyInt(r->element[3]);
    json entries = json::array();
    json me = nullptr;
    for (std::size_t i = 4; i < r->elements; ++i) {
        // Positions from the store count from 0 and ranks from 1. With `first` at 3, the row at
        // index 4 has rank 4; a caller whose `mine` is 5 is the row at index 6, rank 6.
        const std::int64_t rank = first + static_cast<std::int64_t>(i - 4) + 1;
        json row = Row(r->element[i], rank);
        // Copied before the row is moved into the list. If no row has the caller's rank, `me`
        // stays null in the answer.
        if (rank == mine + 1) me = row;
        entries.push_back(std::move(row));
    }
    Answer(res, 200, {{"board", board->name}, {"total", ReplyInt(r->element[1])}, {"entries", entries}, {"me", me}});
}

}  // namespace mt::server
