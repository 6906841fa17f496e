#pragma once
// HTTP as the online leaderboards need it: a request goes out, its answer comes back later, on
// the main thread, from the front end's per-frame Poll (or from the browser's event loop). A
// transport never follows a redirect: a 3xx comes back as it is, so the Authorization header
// goes to no origin but the one the request names.
#include <string>
#include <utility>
#include <vector>

#include "platform/function.h"

namespace mt {

struct HttpRequest {
    std::string method;  // "GET", "POST", "PUT"
    std::string origin;  // "http://127.0.0.1:8080": scheme, host and port, nothing else
    std::string path;    // "/v1/health", with its query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;    // JSON, or empty
    // Send the body gzip-compressed, with "Content-Encoding: gzip" (the transport compresses it).
    bool gzipBody = false;
};

struct HttpResponse {
    int status = 0;  // 0: no answer at all (network error, timeout, refused)
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string error;  // why there was no answer, when status is 0

    // The first header of that name (given in lower case); empty when absent.
    std::string Header(const std::string& lowerCaseName) const {
        for (const auto& [name, value] : headers) {
            if (name == lowerCaseName) return value;
        }
        return {};
    }
};

class HttpTransport {
public:
    using Done = Function<void(const HttpResponse&)>;

    virtual ~HttpTransport() = default;
    // Sends the request; `done` runs once, on the main thread, never before Send returns.
    virtual void Send(HttpRequest request, Done done) = 0;
    // Hands the answers that have arrived to their callbacks; the front end calls it every
    // frame. Transports whose answers come through the event loop do nothing here.
    virtual void Poll() {}
};

}  // namespace mt
