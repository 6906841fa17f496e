#pragma once
// HTTP for the desktop and the simulator: cpp-httplib on one worker thread of its own. Requests
// wait in a queue and go out one after another; answers wait in another queue until the main
// thread's Poll hands them to their callbacks, so the game still sees everything on its one
// thread. This is the only thread the game starts. Redirects are not followed.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http_transport.h"

namespace mt {

class HttpWorkerTransport : public HttpTransport {
public:
    // Seconds a connection attempt and a read may take before the request counts as unanswered.
    explicit HttpWorkerTransport(int connectSeconds = 3, int readSeconds = 5);
    // Waits for the request in progress (at most the timeouts) and drops what has not gone out.
    ~HttpWorkerTransport() override;
    HttpWorkerTransport(const HttpWorkerTransport&) = delete;
    HttpWorkerTransport& operator=(const HttpWorkerTransport&) = delete;

    void Send(HttpRequest request, Done done) override;
    void Poll() override;
    // Requests sent whose answers Poll has not handed over yet.
    std::size_t Outstanding() const;

private:
    void Work();

    const int connectSeconds_;
    const int readSeconds_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<HttpRequest, Done>> requests_;
    std::vector<std::pair<HttpResponse, Done>> answers_;
    std::size_t outstanding_ = 0;
    bool isStopping_ = false;
    std::thread worker_;  // last: it starts once everything above is there
};

}  // namespace mt
