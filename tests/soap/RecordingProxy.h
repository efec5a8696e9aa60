#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackListener.h"

namespace updatedeck::testing {

// A loopback HTTP proxy that records the head of every request it is sent (the CONNECT line of
// a tunnel, or a full-URL request) and then carries the bytes both ways to the origin: a
// tunnel as it is, a plain request with its request line in origin form.
class RecordingProxy {
  public:
    RecordingProxy();
    ~RecordingProxy();
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    int port() const { return listener_.port(); }
    // "http://[userinfo@]127.0.0.1:port"
    std::string Url(const std::string& userinfo = {}) const;
    std::vector<std::string> Heads() const;

  private:
    void Accept();
    void Serve(int client);
    void Record(const std::string& head);

    LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace updatedeck::testing
