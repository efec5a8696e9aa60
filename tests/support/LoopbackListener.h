#pragma once

#include <chrono>
#include <string>

namespace updatedeck::testing {

// A TCP listener on 127.0.0.1 for the servers and relays tests stand up. A socket, bind or
// listen that fails leaves it not listening, with the call and the system's reason in error(),
// so that a test asserts on it instead of waiting for connections that can never come.
class LoopbackListener {
  public:
    // Port 0 lets the system choose a free port.
    explicit LoopbackListener(int port = 0, int backlog = 16);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool listening() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // The port listened on; 0 when not listening.
    int port() const { return port_; }
    // A connection accepted within `wait` (its socket, the caller's to close), or -1 when none
    // came in time or the listener is not listening.
    int Accept(std::chrono::milliseconds wait) const;

  private:
    int fd_ = -1;
    int port_ = 0;
    std::string error_;
};

}  // namespace updatedeck::testing
