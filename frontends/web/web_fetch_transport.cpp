#include "frontends/web/web_fetch_transport.h"

#include <emscripten/emscripten.h>

#include <string>
#include <utility>

extern "C" {
void mt_web_fetch(int id, const char* method, const char* url, const char* headers, const char* body);
}

namespace {

// The one transport of the page, for the page's answers.
mt::WebFetchTransport* transport = nullptr;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void mt_web_fetch_done(int id, int status, const char* headers, const char* body,
                                                       const char* error) {
    if (transport) transport->Finish(id, status, headers, body, error);
}

namespace mt {

WebFetchTransport::WebFetchTransport() { transport = this; }

WebFetchTransport::~WebFetchTransport() {
    if (transport == this) transport = nullptr;
}

void WebFetchTransport::Send(HttpRequest request, Done done) {
    const int id = nextId_++;
    waiting_[id] = std::move(done);
    // Headers one a line, "name: value" (a request's own headers never hold a line break).
    std::string headers;
    for (const auto& [name, value] : request.headers) headers += name + ": " + value + "\n";
    // The page packs the body itself (CompressionStream) when it sees this header.
    if (request.gzipBody && !request.body.empty()) headers += "Content-Encoding: gzip\n";
    const std::string url = request.origin + request.path;
    mt_web_fetch(id, request.method.c_str(), url.c_str(), headers.c_str(), request.body.c_str());
}

void WebFetchTransport::Finish(int id, int status, const char* headers, const char* body, const char* error) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    Done done = std::move(it->second);
    waiting_.erase(it);
    HttpResponse response;
    response.status = status;
    response.body = body ? body : "";
    response.error = error ? error : "";
    // The page hands the headers over one a line, names in lower case.
    const std::string text = headers ? headers : "";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) response.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        start = end + 1;
    }
    if (done) done(response);
}

}  // namespace mt
