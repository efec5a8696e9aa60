#include "SoapSimService.h"

#include "SoapSimAnswers.h"
#include "SoapSimXml.h"

namespace updatedeck::sim {
namespace {

constexpr const char* kSoap11Envelope = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kSoap12Envelope = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kSoap11Type = "text/xml; charset=utf-8";
constexpr const char* kSoap12Type = "application/soap+xml; charset=utf-8";

std::string Envelope(const char* envelopeNs, const std::string& serviceNs,
                     const std::string& header, const std::string& body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           "<soap:Envelope xmlns:soap=\"" + envelopeNs + "\" xmlns:ns1=\"" + XmlEscape(serviceNs) +
           "\">" + header + "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

constexpr const char* kServerFaultText =
    "Server was unable to process request. ---> Object reference not set to an instance of an "
    "object.";

std::string Fault11(const std::string& code, const std::string& text, const std::string& ns,
                    const std::string& detail = {}) {
    return "<soap:Fault><faultcode" + ns + ">" + code + "</faultcode><faultstring>" +
           XmlEscape(text) + "</faultstring>" + detail + "</soap:Fault>";
}

SoapSimReply FaultReply(const std::string& serviceNs, const std::string& code,
                        const std::string& text, const std::string& nsDeclaration = {},
                        const std::string& detail = {}) {
    return SoapSimReply{
        500, kSoap11Type,
        Envelope(kSoap11Envelope, serviceNs, "", Fault11(code, text, nsDeclaration, detail))};
}

}  // namespace

SoapSimService::SoapSimService(SoapSimCatalogue catalogue, std::string namespaceUri)
    : catalogue_(std::move(catalogue)), namespaceUri_(std::move(namespaceUri)) {
    // The lambda keeps `this`, which stays valid because the mutex member makes the object
    // impossible to copy or move. A known account with an empty token still yields a value, unlike
    // an unknown one.
    tokenOf_ = [this](const std::string& userId) -> std::optional<std::string> {
        const SoapSimAccount* account = catalogue_.AccountById(userId);
        return account ? std::optional<std::string>(account->token) : std::nullopt;
    };
}

void SoapSimService::SetFaultPlan(SoapSimFaultPlan plan) {
    std::lock_guard lock(mutex_);
    plan_ = std::move(plan);
}

void SoapSimService::SetLatency(std::chrono::milliseconds latency) {
    std::lock_guard lock(mutex_);
    latency_ = latency;
}

void SoapSimService::SetReplyCode(const std::string& operation, int code) {
    std::lock_guard lock(mutex_);
    replyCodes_[operation] = code;
}

void SoapSimService::Stop() {
    {
        // Setting the flag under the mutex keeps a waiter from testing it, missing the
        // notification and then sleeping its whole delay.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
}

// Returns true when the delay has run out and false when Stop ended it. The mutex is released
// while waiting, so other requests and the setters go on; after Stop, later waits return false at
// once.
bool SoapSimService::WaitDelay(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return !stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

SoapSimReply SoapSimService::Handle(const std::string& requestBody) {
    ++requestCount_;
    SoapSimFaultPlan plan;
    std::chrono::milliseconds latency{0};
    std::map<std::string, int> replyCodes;
    {
        std::lock_guard lock(mutex_);
        plan = plan_;
        latency = latency_;
        replyCodes = replyCodes_;
    }
    if (latency.count() > 0 && !WaitDelay(latency)) {
        return SoapSimReply{503, "text/plain", "stopping"};
    }
    const std::string operation = BodyOperation(requestBody);
    if (!plan.operation.empty() && plan.operation != operation) {
        plan.fault = SoapSimFault::None;
    }
    if (plan.fault == SoapSimFault::Delay && !WaitDelay(plan.delay)) {
        return SoapSimReply{503, "text/plain", "stopping"};
    }
    switch (plan.fault) {
        case SoapSimFault::Fault:
            return FaultReply(namespaceUri_, "soap:Server", plan.faultText);
        case SoapSimFault::ServerFault:
            return FaultReply(namespaceUri_, "soap:Server", kServerFaultText, "", "<detail />");
        case SoapSimFault::ServerFaultNoDetail:
            return FaultReply(namespaceUri_, "soap:Server", kServerFaultText);
        case SoapSimFault::EmptyFaultString:
            return FaultReply(namespaceUri_, "soap:Server", "");
        case SoapSimFault::ErrorCodeFault:
            return FaultReply(namespaceUri_, "errorcode:000000", plan.faultText);
        case SoapSimFault::ErrorCodeFaultWithNs:
            return FaultReply(namespaceUri_, "errorcode:000000", plan.faultText,
                              " xmlns:errorcode=\"urn:updatedeck:errors\"");
        default:
            break;
    }
    const auto code = replyCodes.find(operation);
    const auto result =
        code != replyCodes.end()
            ? std::optional<std::string>("<return><code>" + std::to_string(code->second) +
                                         "</code><message>simulated code"
                                         "</message></return>")
            : AnswerOperation(catalogue_, tokenOf_, operation, requestBody);
    if (!result) {
        return FaultReply(namespaceUri_, "soap:Client", "unknown operation " + operation);
    }
    const std::string element = "ns1:" + operation + "Response";
    const std::string response = "<" + element + ">" +
                                 (plan.fault == SoapSimFault::NoReturn ? "" : *result) + "</" +
                                 element + ">";
    const bool soap12 = plan.fault == SoapSimFault::Soap12;
    const std::string header = plan.fault == SoapSimFault::WithHeader
                                   ? "<soap:Header><sim:served xmlns:sim=\"urn:updatedeck:sim\">"
                                     "1</sim:served></soap:Header>"
                                   : "";
    return SoapSimReply{
        200, soap12 ? kSoap12Type : kSoap11Type,
        Envelope(soap12 ? kSoap12Envelope : kSoap11Envelope, namespaceUri_, header, response)};
}

}  // namespace updatedeck::sim
