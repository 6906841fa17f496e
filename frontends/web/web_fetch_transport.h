#pragma once
// HTTP in the browser: the page's fetch (web_library.js), answers through the event loop on the
// main thread. Requests never follow a redirect (a 3xx fails as no answer), carry no cookies and
// bypass the HTTP cache; the service worker leaves them alone.
#include <map>

#include "platform/http_transport.h"

namespace mt {

class WebFetchTransport : public HttpTransport {
public:
    WebFetchTransport();
    ~WebFetchTransport() override;
    void Send(HttpRequest request, Done done) override;
    // Called by the page with an answer (status 0: none).
    void Finish(int id, int status, const char* headers, const char* body, const char* error);

private:
    std::map<int, Done> waiting_;
    int nextId_ = 1;
};

}  // namespace mt
