#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RateCap.h"
#include "support/LoopbackListener.h"

namespace updatedeck::bench {

// One read of the relay: `up` is client to service, timed when the client sent it; the other
// way is timed when it reached the client. A piece keeps its first bytes (a TLS record header
// says what it carries); a connection's first piece up keeps them all (the TLS client hello,
// which tells a new handshake from a resumed one).
struct RelayedPiece {
    int connection = 0;
    bool up = false;
    std::chrono::steady_clock::time_point at;
    std::size_t bytes = 0;
    std::string start;
};

// A TCP relay on a loopback port that holds back every byte, in each direction, for half the
// round trip it is given, as a path to a service far away does. It counts the connections it
// accepts and notes every piece it relays. A new connection's first bytes also wait for the
// round trip of its TCP handshake. With a `downstream` cap the bytes to the client also wait
// for their turn on a line of that rate before they set off; the relay reads the service no
// faster than that, so the service feels the line as a real sender would.
class DelayProxy {
  public:
    // `targetPort` 0: the service is not known yet (Retarget); connections until then close.
    DelayProxy(int targetPort, std::chrono::milliseconds roundTrip,
               std::shared_ptr<RateCap> downstream = nullptr);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // False, with the reason in error(), when the relay could not listen.
    bool listening() const { return listener_.listening(); }
    const std::string& error() const { return listener_.error(); }
    int port() const { return listener_.port(); }
    int connections() const { return connections_; }
    // The service the connections accepted from now on are relayed to.
    void Retarget(int targetPort) { targetPort_ = targetPort; }
    // The pieces relayed so far, in the order they were noted.
    std::vector<RelayedPiece> pieces() const;

  private:
    static constexpr std::size_t kKeptStart = 5;

    void Accept();
    void Relay(int client, int connection);
    void Pump(int from, int to, std::chrono::steady_clock::time_point notBefore, int connection,
              bool up);
    void Note(int connection, bool up, const char* data, std::size_t bytes);

    std::atomic<int> targetPort_;
    std::chrono::milliseconds oneWay_;
    std::shared_ptr<RateCap> downstream_;
    testing::LoopbackListener listener_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    mutable std::mutex notesMutex_;
    std::vector<RelayedPiece> notes_;
    std::set<int> helloSeen_;
    std::thread acceptor_;
};

}  // namespace updatedeck::bench
