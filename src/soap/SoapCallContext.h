#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "SignedHeader.h"
#include "SoapEndpoints.h"
#include "SoapErrorClassifier.h"
#include "SoapNamespaces.h"
#include "SoapSettings.h"
#include "net/CurlSetup.h"

struct soap;

namespace updatedeck {

class SocketsAhead;

// The runtime state of one call, used for all its attempts and never shared between threads
// while the call runs. The runtime writes and reads the envelopes; libcurl carries them, on an
// easy handle of the process's pool that keeps its connection between calls (see
// CurlHandlePool). Each attempt starts from the same settings: the previous reply is released
// and the header is built again from the same values.
class SoapCallContext {
  public:
    // `header` empty: the request carries no header element at all. `secret` is masked in traces.
    // `ahead`, when given, holds connections opened for the call to take.
    SoapCallContext(const SoapSettings& settings, SoapTarget target,
                    std::optional<SignedHeader> header, std::string secret = {},
                    SocketsAhead* ahead = nullptr);
    ~SoapCallContext();
    SoapCallContext(const SoapCallContext&) = delete;
    SoapCallContext& operator=(const SoapCallContext&) = delete;

    // Resets the runtime for the next attempt; a non-zero status when the call cannot be sent.
    int BeginAttempt();
    // After an attempt that found no connection at a URL of the default endpoint list: moves on
    // to the next URL of the list, as the runtime would. False when there is none.
    bool NextEndpoint(int status);
    struct soap* runtime() {
        return soap_;
    }
    // The URL the attempt goes to.
    const char* endpoint() const;
    // What the runtime left after a failed attempt, as the classifier needs it.
    RuntimeFailure Failure(int status) const;
    // Prints the last attempt's messages when tracing is on.
    void TraceAttempt() const;
    // The TLS identity of the calls to `target` (see CurlSetup::Identity).
    static std::string Identity(const SoapSettings& settings, const SoapTarget& target);

  private:
    void AttachHeader();
    bool SetTransfer();
    std::optional<std::string> FaultCodeAsWritten() const;
    int TransferFailed(int pluginStatus);
    void DropHeldRequest();
    bool OrderHead();
    static int Connect(struct soap* runtime, const char* endpoint, const char* host, int port);
    static int Exchange(struct soap* runtime);
    static int Send(struct soap* runtime, const char* data, std::size_t length);
    static std::size_t OnReply(char* data, std::size_t size, std::size_t count, void* self);
    static int OnDebug(CURL* handle, curl_infotype type, char* data, std::size_t size, void* self);

    SoapSettings settings_;
    SoapTarget target_;
    std::optional<SignedHeader> header_;
    std::string secret_;
    std::vector<std::string> endpoints_;  // the target's URL, or the default list
    std::size_t endpointAt_ = 0;
    bool moved_ = false;  // the next attempt goes to the next URL of the list
    SoapNamespaces namespaces_;
    CurlSetup setup_;
    CURL* handle_;
    struct soap* soap_;
    int (*pluginConnect_)(struct soap*, const char*, const char*, int) = nullptr;
    int (*pluginExchange_)(struct soap*) = nullptr;
    int (*pluginSend_)(struct soap*, const char*, std::size_t) = nullptr;
    bool tracing_;
    bool usable_ = false;  // the handle took the settings
    CURLcode transferCode_ = CURLE_OK;
    bool tooLarge_ = false;
    long long replyBytes_ = 0;
    std::string body_;          // the request's envelope
    bool requestHeld_ = false;  // the plugin still holds the request it was written to
    std::string sent_;          // as traced: heads and envelope
    std::string receivedHead_;  // as traced
    std::string received_;      // the reply's body, up to a limit
};

}  // namespace updatedeck
