#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "DelayProxy.h"
#include "TlsHello.h"

namespace updatedeck::bench {

// One exchange on a relayed connection: what the client sent and the answer it got, from the
// client's first byte to the answer's last, in milliseconds from the run's start.
struct Exchange {
    int connection = 0;
    double startMs = 0;
    double endMs = 0;
    bool handshake = false;      // TLS handshake records, not a request
    bool closing = false;        // a TLS alert: the client ends the connection
    bool serverClosing = false;  // a TLS alert from the server after its answer
    HelloKind hello = HelloKind::NotHello;
    int call = 0;  // the request's number on its connection, from 1
    bool answered = false;
    std::size_t sent = 0;
    std::size_t received = 0;
};

// A moment of the run worth showing between the exchanges (the sign-in done, say).
struct Milestone {
    std::string label;
    std::chrono::steady_clock::time_point at;
};

// The relay's pieces read back as handshakes and calls per connection: a client's pieces up to
// the first piece back are one exchange, the pieces back up to the client's next piece its end.
class CallTimeline {
  public:
    CallTimeline(const std::vector<RelayedPiece>& pieces,
                 std::chrono::steady_clock::time_point start, std::vector<Milestone> milestones);

    // Every exchange and milestone in order of time, then a summary line.
    void Print(std::FILE* out) const;

  private:
    void Read(const std::vector<RelayedPiece>& connectionPieces);
    double Ms(std::chrono::steady_clock::time_point at) const;

    std::chrono::steady_clock::time_point start_;
    std::vector<Milestone> milestones_;
    std::vector<Exchange> exchanges_;
};

}  // namespace updatedeck::bench
