/*
 * Carries HTTP requests from the main thread to a worker thread and brings their answers back.
 * Send queues a request and wakes Work, which takes requests in order, makes the blocking call
 * without holding the lock and queues the response; a later Poll takes the whole batch and runs
 * the callbacks on its caller's thread. One mutex guards both queues, the outstanding count and
 * the stop flag, while the clients belong to the worker alone. A failed exchange comes back as an
 * ordinary response with status 0 and an error text.
 */
#include "platform/http_worker_transport.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace mt {
namespace {

// Changes ASCII letters only, whatever the locale, which is enough for comparing header names.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// The text as a gzip member (zlib's deflate with the gzip wrapper); nothing when zlib fails.
std::optional<std::string> Gzip(const std::string& text) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib write the gzip wrapper instead of its
    // own.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // without a loop that grows the buffer.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes written. deflateEnd then runs before the result
    // is checked, so the failure path frees zlib's state too.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace

HttpWorkerTransport::HttpWorkerTransport(int connectSeconds, int readSeconds)
    : connectSeconds_(connectSeconds), readSeconds_(readSeconds), worker_([this] { Work(); }) {}

HttpWorkerTransport::~HttpWorkerTransport() {
    {
        // The flag changes under the lock so that the worker cannot miss it between testing its
        // wait condition and falling asleep, which would leave join waiting forever.
        std::lock_guard lock(mutex_);
        isStopping_ = true;
        requests_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void HttpWorkerTransport::Send(HttpRequest request, Done done) {
    {
        std::lock_guard lock(mutex_);
        requests_.emplace_back(std::move(request), std::move(done));
        ++outstanding_;
    }
    wake_.notify_one();
}

void HttpWorkerTransport::Poll() {
    std::vector<std::pair<HttpResponse, Done>> ready;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the shared list in one step and lets the callbacks run after the lock
        // is released. A callback may call Send, which locks the same non-recursive mutex and
        // would deadlock otherwise.
        ready.swap(answers_);
        outstanding_ -= ready.size();
    }
    for (auto& [response, done] : ready) {
        if (done) done(response);
    }
}

std::size_t HttpWorkerTransport::Outstanding() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
}

void HttpWorkerTransport::Work() {
    // One client per origin, kept open between requests (keep-alive).
    std::map<std::string, std::unique_ptr<httplib::Client>> clients;
    for (;;) {
        std::pair<HttpRequest, Done> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return isStopping_ || !requests_.empty(); });
            // Tested before the queue is touched, so stopping wins over waiting requests.
            if (isStopping_) return;
            job = std::move(requests_.front());
            requests_.pop_front();
        }
        HttpRequest& request = job.first;
        HttpResponse response;
        if (request.gzipBody && !request.body.empty()) {
            // Sent plain when it cannot be packed: the server takes both.
            if (auto packed = Gzip(request.body)) {
                request.body = std::move(*packed);
                request.headers.emplace_back("Content-Encoding", "gzip");
            }
        }
        // The entry is null on first use and again after a failed exchange, so both cases build a
        // fresh client below.
        std::unique_ptr<httplib::Client>& client = clients[request.origin];
        if (!client) {
            client = std::make_unique<httplib::Client>(request.origin);
            client->set_connection_timeout(connectSeconds_, 0);
            client->set_read_timeout(readSeconds_, 0);
            client->set_write_timeout(readSeconds_, 0);
            client->set_follow_location(false);
            client->set_keep_alive(true);
        }
        if (!client->is_valid()) {
            response.error = "cannot talk to " + request.origin;
        } else {
            httplib::Headers headers;
            std::string contentType = "application/json";
            for (const auto& [name, value] : request.headers) {
                // httplib takes the content type as an argument of its own, so it is kept out of
                // the header map; a GET does not pass it on.
                if (Lower(name) == "content-type") {
                    contentType = value;
                } else {
                    headers.emplace(name, value);
                }
            }
            // Starts out as a failure, so a method that matches no branch is answered with status
            // 0 and an error.
            httplib::Result result{nullptr, httplib::Error::Unknown};
            if (request.method == "GET") {
                result = client->Get(request.path.c_str(), headers);
            } else if (request.method == "POST") {
                result = client->Post(request.path.c_str(), headers, request.body, contentType.c_str());
            } else if (request.method == "PUT") {
                result = client->Put(request.path.c_str(), headers, request.body, contentType.c_str());
            } else if (request.method == "DELETE") {
                result = client->Delete(request.path.c_str(), headers, request.body, contentType.c_str());
            }
            if (result) {
                response.status = result->status;
                response.body = result->body;
                // Lower-case names are what HttpResponse::Header compares against; a header that
                // comes twice keeps both entries.
                for (const auto& [name, value] : result->headers) response.headers.emplace_back(Lower(name), value);
            } else {
                response.error = httplib::to_string(result.error());
                // A broken keep-alive connection is not reused.
                client.reset();
            }
        }
        std::lock_guard lock(mutex_);
        answers_.emplace_back(std::move(response), std::move(job.second));
    }
}

}  // namespace mt
