#include "SoapCallContext.h"

#include <fcntl.h>
#include <poll.h>
#include <stdsoap2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <type_traits>

#include "SoapTlsInit.h"
#include "SoapTrace.h"
#include "XmlScan.h"
#include "app/Utf8.h"
#include "net/HttpUrl.h"
#include "net/ProxyChoice.h"
#include "soapH.h"

namespace updatedeck {
namespace {

// Replies are kept for the fault code and the trace; a reply beyond this is not kept whole.
constexpr std::size_t kKeptReplyBytes = 1 << 20;

bool IsHttps(const std::string& endpoint) {
    return StartsWithNoCase(endpoint, "https:");
}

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

// The runtime resolves the proxy's host name itself and takes an IPv6 address bare.
std::string BareHost(const std::string& host) {
    return host.size() > 2 && host.front() == '[' && host.back() == ']'
               ? host.substr(1, host.size() - 2)
               : host;
}

std::optional<std::string> Text(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

static_assert(std::is_same_v<SOAP_SOCKET, int>, "the connect hook is declared with int sockets");

int MilliSecondsUntil(std::chrono::steady_clock::time_point then) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        then - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0) + 1);
}

}  // namespace

SoapCallContext::SoapCallContext(SoapRuntimePool& pool, const SoapSettings& settings,
                                 SoapTarget target, std::optional<SignedHeader> header,
                                 std::string secret)
    : SoapCallContext(pool, settings, std::move(target), std::move(header), std::move(secret),
                      std::nullopt) {}

SoapCallContext::SoapCallContext(SoapRuntimePool& pool, const SoapSettings& settings,
                                 SoapTarget target, PooledRuntime ahead)
    : SoapCallContext(pool, settings, std::move(target), std::nullopt, {}, std::move(ahead)) {}

SoapCallContext::SoapCallContext(SoapRuntimePool& pool, const SoapSettings& settings,
                                 SoapTarget target, std::optional<SignedHeader> header,
                                 std::string secret, std::optional<PooledRuntime> ahead)
    : pool_(pool),
      settings_(settings),
      target_(std::move(target)),
      header_(std::move(header)),
      secret_(std::move(secret)),
      defaultEndpoints_(DefaultEndpointList(settings)),
      namespaces_(settings.namespaceUri),
      pooled_(ahead ? std::move(*ahead) : pool.Take(endpoint())),
      soap_(pooled_.runtime),
      runtimeReceive_(soap_->frecv),
      runtimeSend_(soap_->fsend),
      runtimePostHeader_(soap_->fposthdr),
      runtimeOpen_(soap_->fopen),
      runtimePost_(soap_->fpost),
      tracing_(SoapTraceEnabled()),
      bounds_(settings.lowSpeedBytesPerSecond, settings.lowSpeedSeconds, settings.totalSeconds) {}

SoapCallContext::~SoapCallContext() {
    ReleaseRuntime();
}

// The runtime goes back to the pool as it came: its own hooks, its memory released, and its
// connection open only when the last exchange on it ended well.
void SoapCallContext::ReleaseRuntime() {
    soap_destroy(soap_);
    soap_end(soap_);
    if (lastFailed_) {
        soap_force_closesock(soap_);
    }
    soap_->frecv = runtimeReceive_;
    soap_->fsend = runtimeSend_;
    soap_->fposthdr = runtimePostHeader_;
    soap_->fopen = runtimeOpen_;
    soap_->fpost = runtimePost_;
    soap_->user = nullptr;
    pooled_.origin = SoapRuntimePool::Origin(endpoint());
    pool_.Give(std::move(pooled_));
}

int SoapCallContext::BeginAttempt() {
    if (attempted_) {
        soap_destroy(soap_);
        soap_end(soap_);
        // After a failure nothing is known of the connection's state: the next attempt starts
        // on a new one.
        soap_force_closesock(soap_);
    }
    attempted_ = true;
    lastFailed_ = true;  // until the attempt is known to have ended well
    sent_.clear();
    received_.clear();
    timedOut_ = false;
    refused_ = false;
    opened_ = false;
    replyBytes_ = 0;
    bounds_.Start(std::chrono::steady_clock::now());
    ReadSessionTickets();
    ApplySettings();
    AttachHeader();
    if (!IsServiceUrl(endpoint())) {
        return soap_set_receiver_error(soap_, "No Address", "not an http or https address",
                                       SOAP_TCP_ERROR);
    }
    if (const int status = ApplyProxy(); status != SOAP_OK) {
        return status;
    }
    return ApplyTls();
}

bool SoapCallContext::OpenConnection() {
    const std::string target = endpoint();
    if (!IsServiceUrl(target.c_str()) || target.find(' ') != std::string::npos ||
        BeginAttempt() != SOAP_OK || soap_->proxy_host) {
        return false;
    }
    soap_set_endpoint(soap_, target.c_str());
    soap_->socket = soap_->fopen(soap_, target.c_str(), soap_->host, soap_->port);
    if (!soap_valid_socket(soap_->socket) || soap_->error != SOAP_OK) {
        return false;
    }
    soap_->keep_alive = -1;  // as the runtime marks a connection of its own that stays open
    EndAttempt(true);
    return true;
}

// A TLS 1.3 server sends its session tickets after the handshake. On a connection opened ahead
// they wait unread until the first call, and the runtime would take a kept connection with
// bytes waiting for one the server closed. Reading them without blocking leaves it idle again;
// a connection the server did close still reads as closed afterwards.
void SoapCallContext::ReadSessionTickets() {
    if (!soap_->ssl || !soap_valid_socket(soap_->socket)) {
        return;
    }
    pollfd waiting{soap_->socket, POLLIN, 0};
    if (poll(&waiting, 1, 0) <= 0) {
        return;
    }
    const int flags = fcntl(soap_->socket, F_GETFL);
    fcntl(soap_->socket, F_SETFL, flags | O_NONBLOCK);
    char byte = 0;
    SSL_peek(soap_->ssl, &byte, 1);
    ERR_clear_error();
    fcntl(soap_->socket, F_SETFL, flags);
}

// The proxy the environment names for the endpoint, chosen as the HTTP client chooses it; the
// runtime then tunnels https through it with CONNECT and sends http to it in full-URL form.
// The default endpoint list is routed by its first entry.
int SoapCallContext::ApplyProxy() {
    // A pooled runtime may carry the proxy of its previous call, in memory since released.
    soap_->proxy_host = nullptr;
    soap_->proxy_userid = nullptr;
    soap_->proxy_passwd = nullptr;
    const std::string first(
        std::string_view(endpoint()).substr(0, std::string_view(endpoint()).find(' ')));
    const auto parts = SplitHttpUrl(first);
    if (!parts) {
        return SOAP_OK;
    }
    const ProxyDecision decision = ProxyChoice().For(parts->tls ? "https" : "http", parts->host);
    if (decision.route == ProxyRoute::Direct) {
        return SOAP_OK;
    }
    if (tracing_) {
        TraceSoapProxy(decision.server.Described(), decision.variable);
    }
    if (decision.route == ProxyRoute::Unusable) {
        // Going around a proxy the user named could break the site's rules; fail instead.
        return soap_set_receiver_error(soap_, "Proxy not usable",
                                       "the proxy variable names no plain http proxy",
                                       SOAP_TCP_ERROR);
    }
    soap_->proxy_host = Copy(soap_, BareHost(decision.server.host));
    soap_->proxy_port = static_cast<int>(decision.server.port);
    if (!decision.server.user.empty() || !decision.server.password.empty()) {
        soap_->proxy_userid = Copy(soap_, decision.server.user);
        soap_->proxy_passwd = Copy(soap_, decision.server.password);
    }
    return SOAP_OK;
}

void SoapCallContext::ApplySettings() {
    soap_set_namespaces(soap_, namespaces_.table());
    soap_->connect_timeout = settings_.timeoutSeconds;
    soap_->send_timeout = settings_.timeoutSeconds;
    soap_->recv_timeout = settings_.timeoutSeconds;
    soap_->recv_maxlength = static_cast<ULONG64>(settings_.maxMessageBytes);
    soap_->user = this;
    soap_->frecv = Receive;
    soap_->fsend = Send;
    soap_->fposthdr = PostHeader;
    soap_->fopen = Open;
    soap_->fpost = Post;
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

int SoapCallContext::ApplyTls() {
    // The TLS settings only matter for https; leaving them out elsewhere keeps plain-HTTP calls
    // working in a folder without client.pem.
    // They are the client's, the same for every call, so a kept runtime keeps them too, and
    // every runtime of the client shares one context made from them.
    if (!target_.applyTls || !IsHttps(target_.endpoint) || pooled_.tlsReady) {
        return SOAP_OK;
    }
    EnsureSoapTlsInitialised();
    const int status = pool_.ShareTls(soap_, [this](struct soap* runtime) {
        return soap_ssl_client_context(runtime, SOAP_SSL_DEFAULT, settings_.certificateFile.c_str(),
                                       settings_.keyPassword.c_str(), settings_.caFile.c_str(),
                                       nullptr, nullptr);
    });
    pooled_.tlsReady = status == SOAP_OK;
    return status;
}

void SoapCallContext::EndAttempt(bool succeeded) {
    lastFailed_ = !succeeded;
}

bool SoapCallContext::KeptConnectionLost(int status) const {
    return status != SOAP_OK && !opened_ && replyBytes_ == 0 && !timedOut_ && !refused_;
}

const char* SoapCallContext::endpoint() const {
    return target_.endpoint.empty() ? defaultEndpoints_.c_str() : target_.endpoint.c_str();
}

RuntimeFailure SoapCallContext::Failure(int status) const {
    RuntimeFailure failure;
    failure.status = status;
    failure.timedOut = timedOut_;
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

void SoapCallContext::TraceAttempt() const {
    if (tracing_) {
        TraceSoapMessage("request", sent_, secret_);
        TraceSoapMessage("reply", received_, secret_);
    }
}

// Waits until the socket has something to read, so a stalled reply is told apart from a
// connection the server closed: the runtime reports both as the end of the input. A reply that
// stalls for the receive time-out, crawls, or runs past its total time ends as a time-out.
bool SoapCallContext::WaitForReply(struct soap* runtime) {
    if (runtime->ssl && SSL_pending(runtime->ssl) > 0) {
        return true;
    }
    const auto stallEnd =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(runtime->recv_timeout, 0));
    while (true) {
        if (!bounds_.OnTime(std::chrono::steady_clock::now())) {
            return false;
        }
        const auto until = runtime->recv_timeout > 0 ? std::min(stallEnd, bounds_.NextCheck())
                                                     : bounds_.NextCheck();
        pollfd wanted{runtime->socket, POLLIN, 0};
        const int ready = poll(&wanted, 1, MilliSecondsUntil(until));
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return true;
        }
        if (ready == 0 && runtime->recv_timeout > 0 &&
            std::chrono::steady_clock::now() >= stallEnd) {
            return false;
        }
    }
}

std::size_t SoapCallContext::Receive(struct soap* runtime, char* buffer, std::size_t length) {
    auto* self = static_cast<SoapCallContext*>(runtime->user);
    if (!self->WaitForReply(runtime)) {
        self->timedOut_ = true;
        return 0;
    }
    const std::size_t received = self->runtimeReceive_(runtime, buffer, length);
    self->replyBytes_ += received;
    if (!self->bounds_.Count(std::string_view(buffer, received))) {
        self->refused_ = true;
        return 0;
    }
    if (self->received_.size() < kKeptReplyBytes) {
        self->received_.append(buffer, received);
    }
    return received;
}

int SoapCallContext::Send(struct soap* runtime, const char* data, std::size_t length) {
    auto* self = static_cast<SoapCallContext*>(runtime->user);
    if (self->tracing_) {
        self->sent_.append(data, length);
    }
    return self->runtimeSend_(runtime, data, length);
}

}  // namespace updatedeck

namespace updatedeck {

int SoapCallContext::Open(struct soap* runtime, const char* endpoint, const char* host, int port) {
    auto* self = static_cast<SoapCallContext*>(runtime->user);
    self->opened_ = true;
    return self->runtimeOpen_(runtime, endpoint, host, port);
}

// Replies are read as sent, never compressed: the fault code and the trace need their text.
int SoapCallContext::PostHeader(struct soap* runtime, const char* key, const char* value) {
    auto* self = static_cast<SoapCallContext*>(runtime->user);
    if (key && EqualsNoCase(key, "Accept-Encoding")) {
        return SOAP_OK;
    }
    return self->runtimePostHeader_(runtime, key, value);
}

// The runtime writes the request inside a CONNECT tunnel as if to the proxy: a full-URL target
// and the proxy's credentials, which would reach the service. Inside the tunnel the request is
// the service's own, so it is written without the proxy.
int SoapCallContext::Post(struct soap* runtime, const char* endpoint, const char* host, int port,
                          const char* path, const char* action, std::uint64_t count) {
    auto* self = static_cast<SoapCallContext*>(runtime->user);
    if (runtime->status == SOAP_CONNECT || !runtime->proxy_host || !endpoint ||
        !IsHttps(endpoint)) {
        return self->runtimePost_(runtime, endpoint, host, port, path, action, count);
    }
    const char* proxyHost = runtime->proxy_host;
    const char* proxyUser = runtime->proxy_userid;
    const char* proxyPassword = runtime->proxy_passwd;
    runtime->proxy_host = nullptr;
    runtime->proxy_userid = nullptr;
    runtime->proxy_passwd = nullptr;
    const int status = self->runtimePost_(runtime, endpoint, host, port, path, action, count);
    runtime->proxy_host = proxyHost;
    runtime->proxy_userid = proxyUser;
    runtime->proxy_passwd = proxyPassword;
    return status;
}

}  // namespace updatedeck
