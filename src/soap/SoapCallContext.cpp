#include "SoapCallContext.h"

#include <curlapi.h>
#include <stdsoap2.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "SoapTrace.h"
#include "XmlScan.h"
#include "app/Utf8.h"
#include "net/CurlHandlePool.h"
#include "net/NetTrace.h"
#include "net/SocketsAhead.h"
#include "soapH.h"

namespace updatedeck {
namespace {

// Replies are kept for the fault code and the trace; a reply beyond this is not kept whole.
constexpr std::size_t kKeptReplyBytes = 1 << 20;
// What the runtime names itself when it writes the request head of its own.
constexpr const char* kUserAgent = "gSOAP/2.8";

// The runtime takes an endpoint without a scheme and host (an empty URL table entry followed by
// a service path, say) for its standard output and input: the request would be printed and the
// reply waited for on the terminal.
bool IsServiceUrl(const char* endpoint) {
    const std::string text = endpoint ? endpoint : "";
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

char* Copy(struct soap* runtime, const std::string& text) {
    return soap_strdup(runtime, text.c_str());
}

auth__member* Member(struct soap* runtime, const std::string& text, const char* id) {
    if (text.empty()) {
        return nullptr;
    }
    auto* member = soap_new_auth__member(runtime);
    member->__item = Copy(runtime, text);
    member->id = Copy(runtime, id);
    return member;
}

std::optional<std::string> Text(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

std::vector<std::string> Endpoints(const SoapTarget& target, const SoapSettings& settings) {
    std::vector<std::string> list;
    std::istringstream all(target.endpoint.empty() ? DefaultEndpointList(settings)
                                                   : target.endpoint);
    for (std::string url; all >> url;) {
        list.push_back(url);
    }
    return list.empty() ? std::vector<std::string>{target.endpoint} : list;
}

CurlSetup SetupFor(const SoapSettings& settings, const SoapTarget& target) {
    CurlSetup setup;
    setup.caFile = settings.caFile;
    if (target.applyTls) {
        setup.clientCertificate = settings.certificateFile;
        setup.keyPassword = settings.keyPassword;
    }
    setup.connectTimeoutMs = settings.timeoutSeconds * 1000L;
    // A reply that stalls for the time-out ends as one that crawls does.
    setup.lowSpeedBytesPerSecond = std::max(settings.lowSpeedBytesPerSecond, 1L);
    setup.lowSpeedSeconds = std::min<long>(settings.lowSpeedSeconds, settings.timeoutSeconds);
    setup.totalMs = settings.totalSeconds * 1000L;
    setup.maxReplyBytes = settings.maxMessageBytes;
    return setup;
}

soap_curl_data* Plugin(struct soap* runtime) {
    return static_cast<soap_curl_data*>(soap_lookup_plugin(runtime, soap_curl_id));
}

// The runtime's status for what stopped a transfer, as its own transport would have told it:
// no connection, no TLS, or the reply too large or not read whole.
int StatusFor(CURLcode code, CURL* handle, bool https) {
    if (code == CURLE_FILESIZE_EXCEEDED || code == CURLE_WRITE_ERROR) {
        return SOAP_EOM;
    }
    curl_off_t connected = 0;
    curl_off_t secured = 0;
    curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
    curl_easy_getinfo(handle, CURLINFO_APPCONNECT_TIME_T, &secured);
    return connected == 0 ? SOAP_TCP_ERROR : https && secured == 0 ? SOAP_SSL_ERROR : SOAP_EOF;
}

// The plugin reports a failed transfer with libcurl's description of its code only.
CURLcode CodeDescribedAs(const char* description) {
    for (int code = 1; description != nullptr && code < CURL_LAST; ++code) {
        if (std::strcmp(description, curl_easy_strerror(static_cast<CURLcode>(code))) == 0) {
            return static_cast<CURLcode>(code);
        }
    }
    return CURLE_RECV_ERROR;
}

void TraceText(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    const std::string masked = MaskCredentials(text);
    std::fprintf(stderr, "[soap] * %s\n", masked.c_str());
}

}  // namespace

SoapCallContext::SoapCallContext(const SoapSettings& settings, SoapTarget target,
                                 std::optional<SignedHeader> header, std::string secret,
                                 SocketsAhead* ahead)
    : settings_(settings),
      target_(std::move(target)),
      header_(std::move(header)),
      secret_(std::move(secret)),
      endpoints_(Endpoints(target_, settings)),
      namespaces_(settings.namespaceUri),
      setup_(SetupFor(settings, target_)),
      handle_(CurlHandlePool::Process().Take(endpoints_.front(), setup_.Identity())),
      soap_(soap_new1(SOAP_C_UTFSTRING)),
      tracing_(SoapTraceEnabled()) {
    if (handle_ == nullptr || soap_register_plugin_arg(soap_, soap_curl, handle_) != SOAP_OK) {
        return;
    }
    soap_->user = this;
    pluginConnect_ = soap_->fconnect;
    soap_->fconnect = Connect;
    pluginExchange_ = soap_->fprepareinitrecv;
    soap_->fprepareinitrecv = Exchange;
    pluginSend_ = soap_->fsend;
    soap_->fsend = Send;
    usable_ = ApplyCurlSetup(handle_, setup_) && (ahead == nullptr || ahead->OfferTo(handle_)) &&
              SetTransfer();
}

SoapCallContext::~SoapCallContext() {
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
    if (handle_ != nullptr) {
        // Nothing of this call may stay attached to the handle; its connection does.
        curl_easy_reset(handle_);
        CurlHandlePool::Process().Give(handle_, endpoint(), setup_.Identity());
    }
}

bool SoapCallContext::SetTransfer() {
    if (!tracing_) {
        return true;
    }
    return curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &SoapCallContext::OnDebug) ==
               CURLE_OK &&
           curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this) == CURLE_OK &&
           curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L) == CURLE_OK;
}

int SoapCallContext::BeginAttempt() {
    soap_destroy(soap_);
    soap_end(soap_);
    if (!moved_) {
        endpointAt_ = 0;
    }
    moved_ = false;
    body_.clear();
    requestHeld_ = false;
    sent_.clear();
    receivedHead_.clear();
    received_.clear();
    replyBytes_ = 0;
    tooLarge_ = false;
    transferCode_ = CURLE_OK;
    soap_set_namespaces(soap_, namespaces_.table());
    // libcurl bounds the transfer; the runtime's own time-outs would override its settings.
    soap_->connect_timeout = soap_->send_timeout = soap_->recv_timeout = 0;
    soap_->transfer_timeout = 0;
    soap_->recv_maxlength = static_cast<ULONG64>(settings_.maxMessageBytes);
    soap_->http_extra_header = "Connection: keep-alive";
    AttachHeader();
    if (!IsServiceUrl(endpoint())) {
        return soap_set_receiver_error(soap_, "No Address", "not an http or https address",
                                       SOAP_TCP_ERROR);
    }
    if (!usable_) {
        return soap_set_receiver_error(soap_, "No Transfer", "the transfer could not be set up",
                                       SOAP_EOM);
    }
    return SOAP_OK;
}

bool SoapCallContext::NextEndpoint(int status) {
    if (status != SOAP_TCP_ERROR || endpointAt_ + 1 >= endpoints_.size()) {
        return false;
    }
    ++endpointAt_;
    moved_ = true;
    return true;
}

void SoapCallContext::AttachHeader() {
    // Always set afresh: a reply with a header leaves an empty one behind, which the next
    // request would otherwise carry.
    soap_->header = nullptr;
    if (!header_) {
        return;
    }
    auto* authenticate = soap_new_auth__authenticate(soap_);
    authenticate->xmlns__auth = Copy(soap_, settings_.namespaceUri);
    authenticate->cc = Member(soap_, header_->cc, "_1");
    authenticate->sign = Member(soap_, header_->sign, "_2");
    soap_->header = soap_new_SOAP_ENV__Header(soap_);
    soap_->header->auth__authenticate = authenticate;
}

const char* SoapCallContext::endpoint() const {
    return endpoints_[endpointAt_].c_str();
}

RuntimeFailure SoapCallContext::Failure(int status) const {
    RuntimeFailure failure;
    failure.status = status;
    failure.timedOut = transferCode_ == CURLE_OPERATION_TIMEDOUT;
    failure.hasFault = soap_->fault != nullptr;
    if (failure.hasFault) {
        failure.code = Text(*soap_faultcode(soap_));
        failure.text = Text(*soap_faultstring(soap_));
        if (failure.code && failure.code->starts_with('"')) {
            if (auto written = FaultCodeAsWritten()) {
                failure.code = std::move(written);
            }
        }
    }
    return failure;
}

// The runtime rewrites a fault code whose prefix it cannot resolve against its table into
// "<uri>":local; the service's own codes are only recognisable as written.
std::optional<std::string> SoapCallContext::FaultCodeAsWritten() const {
    if (const auto faultcode = FindStartTagEnd(received_, "faultcode")) {
        return std::string(TextUpToNextTag(received_, *faultcode));
    }
    // SOAP 1.2: <Code><Value>prefix:local</Value></Code>
    const auto code = FindStartTagEnd(received_, "Code");
    const auto value = code ? FindStartTagEnd(received_, "Value", *code) : std::nullopt;
    if (value && TextUpToNextTag(received_, *code).empty() &&
        received_.find('<', *code) == received_.rfind('<', *value - 1)) {
        return std::string(TextUpToNextTag(received_, *value));
    }
    return std::nullopt;
}

std::string SoapCallContext::Identity(const SoapSettings& settings, const SoapTarget& target) {
    return SetupFor(settings, target).Identity();
}

void SoapCallContext::TraceAttempt() const {
    if (tracing_) {
        TraceSoapMessage("request", sent_, secret_);
        TraceSoapMessage("reply", receivedHead_ + received_, secret_);
    }
}

// The plugin sets the transfer up for the request the runtime is about to write; the reply is
// taken in here, and the request names the runtime's agent as its own head did.
int SoapCallContext::Connect(struct soap* runtime, const char* endpoint, const char* host,
                             int port) {
    auto* self = static_cast<SoapCallContext*>(runtime->user);
    if (const int status = self->pluginConnect_(runtime, endpoint, host, port); status != SOAP_OK) {
        return status;
    }
    CURL* handle = self->handle_;
    const bool ok = curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnReply) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_WRITEDATA, self) == CURLE_OK;
    return ok ? SOAP_OK : (runtime->error = SOAP_EOM);
}

// The header lines as the runtime wrote them itself: the content type, the length, how the
// connection goes on, the action; and none of libcurl's Accept and Proxy-Connection lines.
bool SoapCallContext::OrderHead() {
    soap_curl_data* plugin = Plugin(soap_);
    std::vector<std::string> lines;
    std::string action;
    for (const curl_slist* item = plugin->hdr; item != nullptr; item = item->next) {
        const std::string line = item->data;
        if (StartsWithNoCase(line, "SOAPAction:")) {
            action = line;
            continue;
        }
        lines.push_back(line);
        if (StartsWithNoCase(line, "Content-Type:")) {
            lines.push_back("Content-Length: " + std::to_string(body_.size()));
        }
    }
    if (!action.empty()) {
        lines.push_back(action);
    }
    lines.push_back("Accept:");
    lines.push_back("Proxy-Connection:");
    curl_slist* head = nullptr;
    for (const std::string& line : lines) {
        curl_slist* longer = curl_slist_append(head, line.c_str());
        if (longer == nullptr) {
            curl_slist_free_all(head);
            return false;
        }
        head = longer;
    }
    curl_slist_free_all(plugin->hdr);
    plugin->hdr = head;
    return true;
}

int SoapCallContext::Send(struct soap* runtime, const char* data, std::size_t length) {
    auto* self = static_cast<SoapCallContext*>(runtime->user);
    self->body_.append(data, length);
    return self->pluginSend_(runtime, data, length);
}

// The plugin sends the request and takes the whole reply in before the runtime reads it. The
// request goes from memory rather than the plugin's reader, so that libcurl can send it again
// on a new connection when a kept one turns out to have been closed by the server.
int SoapCallContext::Exchange(struct soap* runtime) {
    auto* self = static_cast<SoapCallContext*>(runtime->user);
    if (!self->OrderHead() ||
        curl_easy_setopt(self->handle_, CURLOPT_POSTFIELDS, self->body_.data()) != CURLE_OK) {
        return runtime->error = SOAP_EOM;
    }
    self->requestHeld_ = true;
    const int status = self->pluginExchange_(runtime);
    self->DropHeldRequest();  // a reply without a body did not
    return status == SOAP_FAULT ? self->TransferFailed(status) : status;
}

// The failed transfer as the classifier and the report know failures: its status, libcurl's
// own account of it (credentials in a proxy URL masked), a lookup failure as "Host not found".
int SoapCallContext::TransferFailed(int pluginStatus) {
    const char* said = *soap_faultstring(soap_);
    if (said == nullptr) {
        return pluginStatus;
    }
    transferCode_ = tooLarge_ ? CURLE_FILESIZE_EXCEEDED : CodeDescribedAs(said);
    const char* detail = Plugin(soap_)->buf;
    std::string text = tooLarge_ ? curl_easy_strerror(CURLE_FILESIZE_EXCEEDED)
                       : *detail ? detail
                                 : said;
    if (transferCode_ == CURLE_COULDNT_RESOLVE_HOST ||
        transferCode_ == CURLE_COULDNT_RESOLVE_PROXY) {
        text = "Host not found";
    }
    *soap_faultstring(soap_) = Copy(soap_, Utf8Sanitize(MaskCredentials(text)));
    return soap_->error = StatusFor(transferCode_, handle_, StartsWithNoCase(endpoint(), "https:"));
}

void SoapCallContext::DropHeldRequest() {
    soap_curl_data* plugin = Plugin(soap_);
    if (requestHeld_ && plugin->lst != nullptr) {
        soap_end_block(soap_, plugin->lst);
        plugin->lst = nullptr;
    }
    requestHeld_ = false;
}

std::size_t SoapCallContext::OnReply(char* data, std::size_t size, std::size_t count, void* self) {
    auto* context = static_cast<SoapCallContext*>(self);
    const std::size_t length = size * count;
    // libcurl refuses a declared length beyond the limit; this catches a reply without one.
    context->replyBytes_ += static_cast<long long>(length);
    if (context->replyBytes_ > context->settings_.maxMessageBytes) {
        context->tooLarge_ = true;
        return 0;
    }
    if (context->received_.size() < kKeptReplyBytes) {
        context->received_.append(data, length);
    }
    // Held as the plugin holds it, in a block list of its own that the runtime reads from; the
    // request the plugin held there was not read, as it went from memory.
    struct soap* runtime = context->soap_;
    soap_curl_data* plugin = Plugin(runtime);
    context->DropHeldRequest();
    if (plugin->lst == nullptr) {
        plugin->lst = soap_alloc_block(runtime);
        if (plugin->lst == nullptr) {
            return 0;
        }
        runtime->blist = runtime->blist->next;
    }
    char* block = static_cast<char*>(soap_push_block(runtime, plugin->lst, length));
    if (block == nullptr) {
        return 0;
    }
    std::memcpy(block, data, length);
    return length;
}

int SoapCallContext::OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* self) {
    auto* context = static_cast<SoapCallContext*>(self);
    const std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT) {
        context->sent_.append(text);
    } else if (type == CURLINFO_HEADER_IN) {
        context->receivedHead_.append(text);
    } else if (type == CURLINFO_TEXT) {
        TraceText(text);
    }
    return 0;
}

}  // namespace updatedeck
