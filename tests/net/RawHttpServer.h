#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackListener.h"

namespace updatedeck::testing {

// A loopback server that records the exact bytes of each request (head and Content-Length
// body) and answers with a canned reply, or closes without one when the reply is empty.
class RawHttpServer {
  public:
    explicit RawHttpServer(std::string reply);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return listener_.port(); }
    std::string url(const std::string& object = "/") const;
    // Waits (with a generous limit) for `count` requests and returns all recorded so far.
    std::vector<std::string> requests(std::size_t count = 1);
    std::size_t connections() const { return connections_; }

  private:
    void Serve();
    void Handle(int client);

    std::string reply_;
    LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> connections_{0};
    std::mutex mutex_;
    std::condition_variable recorded_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A loopback port that nothing listens on (a test fails when none is free).
int ClosedPort();

// Splits a recorded request into its head (up to the blank line) and its body.
struct SplitRequest {
    std::string requestLine;
    std::vector<std::string> headerLines;
    std::string body;
};
SplitRequest Split(const std::string& request);

}  // namespace updatedeck::testing
