#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct soap;

namespace updatedeck {

// A runtime kept between calls, with what its kept connection leads to.
struct PooledRuntime {
    struct soap* runtime = nullptr;
    std::string origin;     // scheme, host and port of its open connection; empty when none
    bool tlsReady = false;  // the client's TLS settings are applied to it
    bool ahead = false;     // reserved for opening a connection before the calls need it
};

// Runtimes kept between the calls of one client, each with its connection (HTTP keep-alive) and
// the TLS session on it, so that a service far away costs its handshakes once per worker and
// not once per call. A call takes a runtime, uses it on its own thread and gives it back; the
// pool never holds more runtimes than calls ran at once, or than were reserved ahead for them.
class SoapRuntimePool {
  public:
    SoapRuntimePool() = default;
    ~SoapRuntimePool();
    SoapRuntimePool(const SoapRuntimePool&) = delete;
    SoapRuntimePool& operator=(const SoapRuntimePool&) = delete;

    // Preferably a runtime already connected to the endpoint's origin, else the one given back
    // last, else a new one.
    // A call that finds none idle while connections are being opened ahead and the pool holds
    // as many runtimes as were reserved for waits for one of those instead of opening another.
    PooledRuntime Take(const std::string& endpoint);
    void Give(PooledRuntime runtime);

    // Reserves new runtimes to open connections ahead of calls, so that the pool then holds
    // `wanted` runtimes; one is left for a caller that has none yet. Returns how many were
    // reserved; take each with TakeAhead and give it back as any other.
    int ReserveAhead(int wanted);
    PooledRuntime TakeAhead();

    // Scheme, host and port of an endpoint URL, as the runtime connects to them.
    static std::string Origin(const std::string& endpoint);

    // Gives `runtime` the pool's TLS context, which `setUp` (the client's TLS settings) makes
    // on first use. Setting up a context reads the certificate files and the system's trusted
    // certificates, far longer than a handshake takes; made once, the workers of a load start
    // their handshakes at once instead of one after another. A runtime that has a context of
    // its own, or a set-up that fails, gets `setUp` applied to itself, as without sharing.
    int ShareTls(struct soap* runtime, const std::function<int(struct soap*)>& setUp);

  private:
    void Free(struct soap* runtime) const;

    std::mutex mutex_;
    std::condition_variable given_;
    std::vector<PooledRuntime> idle_;
    int made_ = 0;      // runtimes the pool made, idle or taken
    int reserved_ = 0;  // the most runtimes reserved ahead for
    int opening_ = 0;   // reserved runtimes not given back yet
    std::mutex tlsMutex_;
    struct soap* tlsOwner_ = nullptr;  // holds the shared TLS context; never connects
};

}  // namespace updatedeck
