#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "SignedHeader.h"
#include "SoapEndpoints.h"
#include "SoapErrorClassifier.h"
#include "SoapNamespaces.h"
#include "SoapReplyBounds.h"
#include "SoapRuntimePool.h"
#include "SoapSettings.h"

struct soap;

namespace updatedeck {

// The runtime state of one call, used for all its attempts and never shared between threads
// while the call runs. The runtime comes from the client's pool with the connection an earlier
// call left open, and goes back to it afterwards. Each attempt starts from the same settings:
// the previous reply is released, the header is built again from the same values, and after a
// failed attempt the connection is opened anew.
class SoapCallContext {
  public:
    // `header` empty: the request carries no header element at all. `secret` is masked in traces.
    SoapCallContext(SoapRuntimePool& pool, const SoapSettings& settings, SoapTarget target,
                    std::optional<SignedHeader> header, std::string secret = {});
    // A context on a runtime the pool reserved to open a connection ahead (OpenConnection).
    SoapCallContext(SoapRuntimePool& pool, const SoapSettings& settings, SoapTarget target,
                    PooledRuntime ahead);
    ~SoapCallContext();
    SoapCallContext(const SoapCallContext&) = delete;
    SoapCallContext& operator=(const SoapCallContext&) = delete;

    // Resets the runtime for the next attempt; a non-zero status when the TLS settings fail.
    int BeginAttempt();
    // Opens the connection to the endpoint, TLS handshake included, without sending a request,
    // so that a call to come finds it open. False when it was not opened: the endpoint is a
    // list, a proxy is in the way (the call opens its tunnel itself), or it failed; the call
    // then opens its own and reports what goes wrong.
    bool OpenConnection();
    // Whether the attempt ended well decides whether its connection is kept for later calls.
    void EndAttempt(bool succeeded);
    struct soap* runtime() {
        return soap_;
    }
    // The endpoint for the runtime: nullptr selects the default endpoint list.
    const char* endpoint() const;
    // What the runtime left after a failed attempt, as the classifier needs it.
    RuntimeFailure Failure(int status) const;
    // Prints the last attempt's envelopes when tracing is on.
    void TraceAttempt() const;
    // The attempt failed on a connection kept from an earlier call before any reply byte came:
    // the server closed it meanwhile, and the request may go again on a new one.
    bool KeptConnectionLost(int status) const;

  private:
    SoapCallContext(SoapRuntimePool& pool, const SoapSettings& settings, SoapTarget target,
                    std::optional<SignedHeader> header, std::string secret,
                    std::optional<PooledRuntime> ahead);
    void ReadSessionTickets();
    void ApplySettings();
    void AttachHeader();
    int ApplyProxy();
    int ApplyTls();
    std::optional<std::string> FaultCodeAsWritten() const;
    static std::size_t Receive(struct soap* runtime, char* buffer, std::size_t length);
    static int Send(struct soap* runtime, const char* data, std::size_t length);
    static int PostHeader(struct soap* runtime, const char* key, const char* value);
    static int Open(struct soap* runtime, const char* endpoint, const char* host, int port);
    bool WaitForReply(struct soap* runtime);
    void ReleaseRuntime();
    static int Post(struct soap* runtime, const char* endpoint, const char* host, int port,
                    const char* path, const char* action, std::uint64_t count);

    SoapRuntimePool& pool_;
    SoapSettings settings_;
    SoapTarget target_;
    std::optional<SignedHeader> header_;
    std::string secret_;
    std::string defaultEndpoints_;
    SoapNamespaces namespaces_;
    PooledRuntime pooled_;
    struct soap* soap_;
    std::size_t (*runtimeReceive_)(struct soap*, char*, std::size_t) = nullptr;
    int (*runtimeSend_)(struct soap*, const char*, std::size_t) = nullptr;
    int (*runtimePostHeader_)(struct soap*, const char*, const char*) = nullptr;
    int (*runtimeOpen_)(struct soap*, const char*, const char*, int) = nullptr;
    int (*runtimePost_)(struct soap*, const char*, const char*, int, const char*, const char*,
                        std::uint64_t) = nullptr;
    bool tracing_;
    SoapReplyBounds bounds_;
    bool timedOut_ = false;
    bool refused_ = false;  // the reply broke one of its bounds
    bool attempted_ = false;
    bool lastFailed_ = false;
    bool opened_ = false;  // the attempt opened a connection of its own
    std::size_t replyBytes_ = 0;
    std::string sent_;
    std::string received_;
};

}  // namespace updatedeck
