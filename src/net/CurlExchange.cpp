/*
 * Carries one form request through libcurl and turns the result into a FormReply. Run sets the
 * handle up, performs the transfer, repeats it once after a failed connect and maps the result
 * code to an outcome. During the transfer libcurl calls back into the exchange: header lines fill
 * head_, the blank line after them decides whether the body is wanted, and body bytes go to the
 * text reader or the file receiver. A callback that stops the transfer leaves a flag behind, since
 * the result code alone would not tell Outcome why.
 */
#include "CurlExchange.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "CurlSetup.h"
#include "FormBody.h"
#include "NetTrace.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

constexpr std::size_t kMaxErrorChars = 255;
// A long because curl_easy_setopt takes its value through varargs and reads this option as one.
constexpr long kFileBufferBytes = 256 * 1024;

// libcurl drops a header given as "Name:" with nothing after it; "Name;" sends it empty.
std::string CurlHeaderLine(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && TrimBlanks(line.substr(colon + 1)).empty()) {
        return line.substr(0, colon) + ";";
    }
    return line;
}

// Empty both for another header and for the wanted one without a value, so OnHeader tests the name
// with HasHeaderName first.
std::string HeaderValue(std::string_view line, std::string_view name) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !EqualsNoCase(TrimBlanks(line.substr(0, colon)), name)) {
        return {};
    }
    return TrimBlanks(line.substr(colon + 1));
}

bool HasHeaderName(std::string_view line, std::string_view name) {
    const std::size_t colon = line.find(':');
    return colon != std::string_view::npos && EqualsNoCase(TrimBlanks(line.substr(0, colon)), name);
}

// libcurl hands over the outgoing header as one block, so the block is cut at each newline and its
// lines are masked one by one. Blank lines are skipped; a last line without a newline is still
// traced.
void TraceBlock(std::string_view prefix, std::string_view block) {
    while (!block.empty()) {
        const std::size_t end = block.find('\n');
        std::string_view line = block.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            const bool requestLine = line.find(':') == std::string_view::npos;
            NetTraceLine(prefix, requestLine ? MaskQuery(line) : MaskHeaderLine(line));
        }
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    }
}

// Decides whether Run repeats the request: either libcurl reports the connect itself as failed, or
// the time ran out while the recorded connect time was still zero.
bool ConnectFailed(CURL* handle, CURLcode code) {
    if (code == CURLE_COULDNT_CONNECT) {
        return true;
    }
    curl_off_t connectTime = 0;
    curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connectTime);
    return code == CURLE_OPERATION_TIMEDOUT && connectTime == 0;
}

}  // namespace

// Request and options are held by reference and must outlive the exchange. A null receiver makes
// it a text request, which also gives setup_ its total time and size limit.
CurlExchange::CurlExchange(CURL* handle, const FormRequest& request, const HttpOptions& options,
                           FileReplyReceiver* fileReceiver)
    : request_(request),
      options_(options),
      fileReceiver_(fileReceiver),
      setup_(SetupFor(options, fileReceiver == nullptr)),
      trace_(NetTraceEnabled()),
      handle_(handle) {}

CurlExchange::~CurlExchange() {
    // The handle goes back to its pool with its connection; nothing of this request may stay
    // attached to it.
    if (handle_ != nullptr) {
        // libcurl keeps bare pointers to the header list and the error buffer, so both are
        // detached before the list is freed and the buffer goes with the object.
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, nullptr);
    }
    curl_slist_free_all(headers_);
}

FormReply CurlExchange::Run() {
    if (handle_ == nullptr || !Configure()) {
        return {FormOutcome::NoConnection, 0, {}, {}};
    }
    if (trace_) {
        TraceRequest();
    }
    CURLcode code = Perform();
    // The second result stands whatever it is, so an unreachable host costs two transfers and one
    // pause.
    if (ConnectFailed(handle_, code)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.retryDelayMs));
        // Cleared so that the first attempt's message cannot be taken for the reason of the second
        // result.
        errorBuffer_[0] = '\0';
        code = Perform();
    }
    FormReply reply = Outcome(code);
    if (trace_) {
        NetTraceLine(":", std::string("outcome ") + FormOutcomeName(reply.outcome) + " status " +
                              std::to_string(reply.status) + " " + reply.errorText);
    }
    return reply;
}

// Header list and body are built before the options that point at them. "Expect:" bypasses
// CurlHeaderLine because here the empty form is wanted: it makes libcurl leave out its own Expect
// header, so a larger body does not wait for a 100 reply.
bool CurlExchange::Configure() {
    for (const std::string& line : BuildHeaderLines(request_)) {
        headers_ = curl_slist_append(headers_, CurlHeaderLine(line).c_str());
    }
    // Our header lines are the only ones besides host, agent and length.
    headers_ = curl_slist_append(headers_, "Expect:");
    body_ = BuildFormBody(request_.style, request_.fields);
    return headers_ != nullptr && SetRequestOptions() && SetCallbacks();
}

// The value travels through varargs, so callers must pass the exact type the option expects, such
// as 0L or a curl_off_t; a plain int would not be converted.
template <typename Value>
bool CurlExchange::Set(CURLoption option, Value value) {
    return curl_easy_setopt(handle_, option, value) == CURLE_OK;
}

bool CurlExchange::SetRequestOptions() {
    // libcurl copies the URL but not the body, the header list or the error buffer, so those are
    // members that last through the transfer. The explicit size lets the body hold zero bytes.
    // CURLOPT_CUSTOMREQUEST changes only the method word: a GET still carries body_.
    bool ok = ApplyCurlSetup(handle_, setup_) && Set(CURLOPT_URL, request_.url.c_str()) &&
              Set(CURLOPT_ERRORBUFFER, errorBuffer_) && Set(CURLOPT_HTTPHEADER, headers_) &&
              Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size())) &&
              Set(CURLOPT_POSTFIELDS, body_.data()) &&
              Set(CURLOPT_CUSTOMREQUEST, request_.verb == HttpVerb::Get ? "GET" : "POST");
    if (ok && !request_.userAgent.empty()) {
        ok = Set(CURLOPT_USERAGENT, request_.userAgent.c_str());
    }
    return ok;
}

bool CurlExchange::SetCallbacks() {
    bool ok = Set(CURLOPT_HEADERFUNCTION, &CurlExchange::OnHeader) &&
              Set(CURLOPT_HEADERDATA, this) && Set(CURLOPT_WRITEFUNCTION, &CurlExchange::OnBody) &&
              Set(CURLOPT_WRITEDATA, this);
    // Packages are large: bigger reads from the socket cost fewer calls per byte. A receiver
    // stopped from another thread ends the exchange even while the server sends nothing.
    if (ok && fileReceiver_ != nullptr) {
        // libcurl calls the progress function only while CURLOPT_NOPROGRESS is 0, and its default
        // is 1.
        ok = Set(CURLOPT_BUFFERSIZE, kFileBufferBytes) &&
             Set(CURLOPT_XFERINFOFUNCTION, &CurlExchange::OnTransferInfo) &&
             Set(CURLOPT_XFERINFODATA, this) && Set(CURLOPT_NOPROGRESS, 0L);
    }
    if (ok && trace_) {
        ok = Set(CURLOPT_DEBUGFUNCTION, &CurlExchange::OnDebug) && Set(CURLOPT_DEBUGDATA, this) &&
             Set(CURLOPT_VERBOSE, 1L);
    }
    return ok;
}

// A peer must not hold the program for ever or fill its memory: every transfer ends when it
// crawls, a text request also after its total time, and a text reply that announces or reaches
// more than its limit is refused. A package may take as long as it needs while it moves.
CurlSetup CurlExchange::SetupFor(const HttpOptions& options, bool text) {
    CurlSetup setup;
    setup.caFile = options.caFile;
    setup.clientCertificate = options.clientCertificate;
    setup.keyPassword = options.keyPassword;
    setup.connectTimeoutMs = options.connectTimeoutMs;
    setup.lowSpeedBytesPerSecond = options.lowSpeedBytesPerSecond;
    setup.lowSpeedSeconds = options.lowSpeedSeconds;
    // Seconds become milliseconds here: 120 gives 120000. For a file both fields stay 0, which
    // means no limit.
    if (text) {
        setup.totalMs = options.textRequestSeconds * 1000L;
        setup.maxReplyBytes = options.maxTextReplyBytes;
    }
    return setup;
}

// Run may call this twice, so what the callbacks gathered in one attempt is cleared before the
// next.
CURLcode CurlExchange::Perform() {
    head_ = FileReplyHead{};
    statusRefused_ = false;
    textBytes_ = 0;
    return curl_easy_perform(handle_);
}

// libcurl passes one whole header line per call, line end included. Returning anything but the
// full length ends the transfer with a write error.
size_t CurlExchange::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* exchange = static_cast<CurlExchange*>(self);
    const std::string_view line(data, size * count);
    // Each reply opens with a status line, so the final reply after an interim 100 starts from an
    // empty head and inherits none of its fields.
    if (line.starts_with("HTTP/")) {
        exchange->head_ = FileReplyHead{};
    } else if (HasHeaderName(line, "Content-Disposition")) {
        exchange->head_.contentDisposition = HeaderValue(line, "Content-Disposition");
    } else if (HasHeaderName(line, "Content-Length")) {
        exchange->head_.contentLength = HeaderValue(line, "Content-Length");
    } else if (HasHeaderName(line, "Content-Range")) {
        exchange->head_.contentRange = HeaderValue(line, "Content-Range");
    } else if (HasHeaderName(line, "Accept-Ranges")) {
        exchange->head_.acceptRanges = HeaderValue(line, "Accept-Ranges");
    } else if (HasHeaderName(line, "ETag")) {
        exchange->head_.etag = HeaderValue(line, "ETag");
    } else if (HasHeaderName(line, "Last-Modified")) {
        exchange->head_.lastModified = HeaderValue(line, "Last-Modified");
    } else if (line == "\r\n" || line == "\n") {
        return exchange->HeadersComplete() ? line.size() : 0;
    }
    return line.size();
}

// Runs at the blank line, before the body. The status is checked before the receiver is asked, so
// a receiver is not shown the head of a refused reply such as a 404.
bool CurlExchange::HeadersComplete() {
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &head_.status);
    if (head_.status < 200) {
        return true;  // an interim reply or a proxy's tunnel reply; the real one follows
    }
    if (!StatusAccepted()) {
        statusRefused_ = true;
        return false;
    }
    if (fileReceiver_ != nullptr && !fileReceiver_->OnHead(head_)) {
        receiverStopped_ = true;
        return false;
    }
    return true;
}

// A file receiver may have asked for the rest of a file; the partial content is its answer.
bool CurlExchange::StatusAccepted() const {
    // A text request therefore refuses a 204 or 206, and both kinds refuse a redirect.
    return head_.status == 200 || (fileReceiver_ != nullptr && head_.status == 206);
}

size_t CurlExchange::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* exchange = static_cast<CurlExchange*>(self);
    const std::size_t length = size * count;
    return exchange->DeliverBody(std::string_view(data, length)) ? length : 0;
}

bool CurlExchange::DeliverBody(std::string_view bytes) {
    if (fileReceiver_ == nullptr) {
        // libcurl refuses a declared length beyond the limit; this catches a reply without one.
        textBytes_ += static_cast<long long>(bytes.size());
        // The limit itself still passes: with maxTextReplyBytes at 1000, a total of 1000 is read,
        // while the block that brings it to 1001 is dropped whole before it reaches the reader.
        if (textBytes_ > options_.maxTextReplyBytes) {
            tooLarge_ = true;
            return false;
        }
        textReader_.Feed(bytes);
        return true;
    }
    // The receiver gets at most kMaxPieceBytes at a time, in order: a block two and a half times
    // that size makes three calls. A refusal drops the rest of the block.
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), FileReplyReceiver::kMaxPieceBytes);
        if (!fileReceiver_->OnBodyPiece(bytes.substr(0, piece))) {
            receiverStopped_ = true;
            return false;
        }
        bytes.remove_prefix(piece);
    }
    return true;
}

// The flags are looked at before libcurl's own message, which after a callback's refusal would
// speak only of a failed write or an abort.
FormReply CurlExchange::Outcome(CURLcode code) {
    FormReply reply;
    reply.status = head_.status;
    // Both tests are needed: a transfer that breaks off after a 200 head has an error code and
    // becomes a TransportError that still reports status 200.
    if (code == CURLE_OK && StatusAccepted()) {
        reply.outcome = FormOutcome::Ok;
        if (fileReceiver_ == nullptr) {
            reply.text = textReader_.Finish();
        }
        return reply;
    }
    // Refusing a status aborts the transfer, so code holds a write error by now; the flag keeps
    // that from being told as a transport failure.
    if (statusRefused_ || (code == CURLE_OK && head_.status != 0)) {
        reply.outcome = FormOutcome::HttpStatus;
        return reply;
    }
    const bool unresolved =
        code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY;
    reply.outcome = unresolved ? FormOutcome::NoConnection : FormOutcome::TransportError;
    if (unresolved) {
        reply.status = 0;
    }
    // A name that does not resolve is told with its reason as a refused connection is.
    std::string text = receiverStopped_  ? "the reply was not accepted"
                       : tooLarge_       ? curl_easy_strerror(CURLE_FILESIZE_EXCEEDED)
                       : errorBuffer_[0] ? errorBuffer_
                                         : curl_easy_strerror(code);
    // The library quotes a proxy URL it refuses, credentials and all.
    reply.errorText = Utf8Truncate(Utf8Sanitize(MaskCredentials(text)), kMaxErrorChars);
    return reply;
}

int CurlExchange::OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* exchange = static_cast<CurlExchange*>(self);
    // fileReceiver_ is not null here, as SetCallbacks installs this callback for file requests
    // only. Returning nonzero makes libcurl abort.
    if (exchange->fileReceiver_->KeepGoing()) {
        return 0;
    }
    exchange->receiverStopped_ = true;
    return 1;
}

// Body data and TLS records arrive under other types and are passed over; TraceRequest writes the
// form fields instead, masked.
int CurlExchange::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void*) {
    const std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT) {
        TraceBlock(">", text);
    } else if (type == CURLINFO_HEADER_IN) {
        TraceBlock("<", text);
    } else if (type == CURLINFO_TEXT) {
        TraceBlock("*", text);
    }
    return 0;
}

void CurlExchange::TraceRequest() const {
    NetTraceLine(":", std::string(request_.verb == HttpVerb::Get ? "GET " : "POST ") +
                          MaskQuery(request_.url));
    for (const FormField& field : request_.fields) {
        NetTraceLine(":", "field " + MaskField(field.name, field.value));
    }
}

}  // namespace updatedeck
