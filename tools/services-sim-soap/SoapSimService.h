#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "SoapSimCatalogue.h"

namespace updatedeck::sim {

// How the simulator misbehaves, for the client's failure paths.
enum class SoapSimFault {
    None,
    Delay,                 // answer normally, but only after `delay`
    Fault,                 // a SOAP Fault with code soap:Server and `faultText`
    ServerFault,           // the fault a .NET service sends when it fails, with a detail element
    ServerFaultNoDetail,   // the same without the detail element
    EmptyFaultString,      // a SOAP Fault whose faultstring is empty
    ErrorCodeFault,        // a SOAP Fault with code "errorcode:000000", prefix undeclared
    ErrorCodeFaultWithNs,  // the same with the errorcode prefix declared
    NoReturn,              // a response element without `return`
    Soap12,                // the normal answer in a SOAP 1.2 envelope
    WithHeader,            // the normal answer with a SOAP header before the body
};

struct SoapSimFaultPlan {
    SoapSimFault fault = SoapSimFault::None;
    std::string faultText = "Simulated fault";
    std::chrono::milliseconds delay{0};
    std::string operation = {};  // the one operation that misbehaves; empty: every one
};

struct SoapSimReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The user, product, diagnostic-software and public-software services and the version-history
// query, answered from a catalogue. Every signed request is checked against the token of the
// account its header names; a mismatch answers code 401. Safe to call from server threads.
class SoapSimService {
  public:
    SoapSimService(SoapSimCatalogue catalogue, std::string namespaceUri);

    // The session token of a user id; nothing for an unknown one.
    using TokenLookup = std::function<std::optional<std::string>(const std::string& userId)>;

    // Signatures are checked against the catalogue's accounts unless the host simulator hands
    // out tokens of its own at login; then it says here where they are. Call before serving.
    void SetTokenLookup(TokenLookup lookup) { tokenOf_ = std::move(lookup); }
    void SetFaultPlan(SoapSimFaultPlan plan);
    // Every answer waits this long first, as a distant service would.
    void SetLatency(std::chrono::milliseconds latency);
    // The operation answers only a result with this code (e.g. queryLatestPublicSofts 405).
    void SetReplyCode(const std::string& operation, int code);
    // Answers one request body; waits first when the plan says so.
    SoapSimReply Handle(const std::string& requestBody);
    // Ends every wait at once, so a server can stop without waiting out the delays.
    void Stop();
    int requestCount() const { return requestCount_; }
    const SoapSimCatalogue& catalogue() const { return catalogue_; }

  private:
    std::string Answer(const std::string& operation, const std::string& body) const;
    bool WaitDelay(std::chrono::milliseconds delay);

    const SoapSimCatalogue catalogue_;
    TokenLookup tokenOf_;
    const std::string namespaceUri_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    SoapSimFaultPlan plan_;
    std::chrono::milliseconds latency_{0};
    std::map<std::string, int> replyCodes_;
    std::atomic<int> requestCount_{0};
};

}  // namespace updatedeck::sim
