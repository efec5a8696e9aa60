#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updatedeck::bench {

// A TCP relay on a loopback port that holds back every byte, in each direction, for half the
// round trip it is given, as a path to a service far away does. It counts the connections it
// accepts. A new connection's first bytes also wait for the round trip of its TCP handshake.
class DelayProxy {
  public:
    DelayProxy(int targetPort, std::chrono::milliseconds roundTrip);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    int port() const { return port_; }
    int connections() const { return connections_; }

  private:
    void Accept();
    void Relay(int client);
    void Pump(int from, int to, std::chrono::steady_clock::time_point notBefore);

    int targetPort_;
    std::chrono::milliseconds oneWay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace updatedeck::bench
