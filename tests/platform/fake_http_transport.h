#pragma once
// A transport for tests: requests wait until the test answers them, oldest first.
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/http_transport.h"

namespace mt::testing {

class FakeHttpTransport : public HttpTransport {
public:
    void Send(HttpRequest request, Done done) override {
        sent.push_back(request);
        waiting.emplace_back(std::move(request), std::move(done));
    }

    // Answers the oldest waiting request and returns it.
    HttpRequest Answer(int status, std::string body = "",
                       std::vector<std::pair<std::string, std::string>> headers = {}) {
        if (waiting.empty()) throw std::logic_error("no request is waiting");
        auto [request, done] = std::move(waiting.front());
        waiting.pop_front();
        HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        response.headers = std::move(headers);
        if (status == 0) response.error = "connection refused";
        if (done) done(response);
        return request;
    }
    // The path of the oldest waiting request ("" when none waits).
    std::string NextPath() const { return waiting.empty() ? "" : waiting.front().first.path; }

    std::deque<std::pair<HttpRequest, Done>> waiting;
    std::vector<HttpRequest> sent;
};

// The Authorization header a request carries ("" without one).
inline std::string AuthorizationOf(const HttpRequest& request) {
    for (const auto& [name, value] : request.headers) {
        if (name == "Authorization") return value;
    }
    return {};
}

}  // namespace mt::testing
