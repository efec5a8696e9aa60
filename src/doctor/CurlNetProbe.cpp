/*
 * Runs one libcurl transfer per call, a whole form request or a bare connection, and sorts the
 * result into reached, certificate refused, no connection or failed. Prepare points the handle's
 * callbacks and error buffer at the caller's Transfer, which must therefore stay in place while
 * the handle lives. Finish takes times, status and verify result from the handle, so it runs after
 * curl_easy_perform and before the handle is freed.
 */
#include "CurlNetProbe.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

#include "app/Utf8.h"
#include "net/FormBody.h"
#include "net/NetTrace.h"

namespace updatedeck {
namespace {

// The start of a configuration answer is all the check reads; a larger body is not held.
constexpr std::size_t kMaxBodyBytes = 256 * 1024;
constexpr std::size_t kMaxErrorChars = 255;

// caFile is input for OnSslContext; the rest is filled during the transfer. An error text still
// empty afterwards makes Finish use libcurl's general text for the code.
struct Transfer {
    std::string date;
    std::string body;
    std::string caFile;
    char error[CURL_ERROR_SIZE] = {};
};

// libcurl calls this once per header line. The cut is at the first colon, so the colons of the
// time stay in the value; the status line is no match, and a later Date replaces an earlier one.
// Returning less than the full size would abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const std::string_view line(data, size * count);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        EqualsNoCase(TrimBlanks(line.substr(0, colon)), "Date")) {
        transfer->date = TrimBlanks(line.substr(colon + 1));
    }
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    // With 262,000 bytes held, 144 are left of the 262,144, so a 16,384-byte piece adds 144. The
    // full size is returned all the same, since a smaller count would end the transfer with a
    // write error.
    const std::size_t room = kMaxBodyBytes - std::min(kMaxBodyBytes, transfer->body.size());
    transfer->body.append(data, std::min(room, size * count));
    return size * count;
}

// The CA file joins the system store, as for the program's own requests.
CURLcode OnSslContext(CURL*, void* sslContext, void* context) {
    const auto* transfer = static_cast<const Transfer*>(context);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    // A CA file that cannot be loaded does not stop the request: the system store still decides.
    // The error queue is emptied so that the handshake does not pick up this failure as its own.
    if (X509_STORE_load_file(store, transfer->caFile.c_str()) != 1) {
        ERR_clear_error();
    }
    return CURLE_OK;
}

// A time-out counts as no connection only if the connect time is still zero. A host that accepted
// the connection and then stalled is reported as Failed instead.
bool ConnectionFailed(CURL* handle, CURLcode code) {
    if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
        code == CURLE_COULDNT_CONNECT) {
        return true;
    }
    curl_off_t connected = 0;
    curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
    return code == CURLE_OPERATION_TIMEDOUT && connected == 0;
}

// OpenSSL's own words for a refused certificate ("certificate has expired"); libcurl's text
// where the check that failed was its own (the host name).
std::string CertificateProblem(CURL* handle, const Transfer& transfer) {
    long verify = 0;
    curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &verify);
    if (verify != X509_V_OK) {
        return X509_verify_cert_error_string(verify);
    }
    return transfer.error;
}

ProbeReply Finish(CURL* handle, CURLcode code, Transfer& transfer) {
    ProbeReply reply;
    curl_off_t micros = 0;
    curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &micros);
    reply.elapsedMs = static_cast<long>(micros / 1000);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.date = Utf8Sanitize(transfer.date);
    reply.body = std::move(transfer.body);
    // HTTP error statuses arrive here too: CURLOPT_FAILONERROR is not set, so a 404 or 500 is
    // Reached and the caller judges reply.status.
    if (code == CURLE_OK) {
        reply.outcome = ProbeOutcome::Reached;
        return reply;
    }
    reply.outcome = code == CURLE_PEER_FAILED_VERIFICATION ? ProbeOutcome::CertificateRefused
                    : ConnectionFailed(handle, code)       ? ProbeOutcome::NoConnection
                                                           : ProbeOutcome::Failed;
    const std::string text = reply.outcome == ProbeOutcome::CertificateRefused
                                 ? CertificateProblem(handle, transfer)
                             : transfer.error[0] ? std::string(transfer.error)
                                                 : std::string(curl_easy_strerror(code));
    // The library quotes a proxy URL it refuses, credentials and all.
    reply.error = Utf8Truncate(Utf8Sanitize(MaskCredentials(text)), kMaxErrorChars);
    return reply;
}

using Handle = std::unique_ptr<CURL, void (*)(CURL*)>;

Handle Prepare(const std::string& url, Transfer& transfer, const ProbeLimits& limits) {
    Handle handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) {
        return handle;
    }
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    // This limit spans the whole transfer, connecting included: with the defaults, a connect of 4
    // s leaves 6 s for the rest.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, limits.totalMs);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, transfer.error);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Without a CA file the callback is not installed, so OnSslContext never loads an empty path.
    if (!transfer.caFile.empty()) {
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &transfer);
    }
    return handle;
}

ProbeReply NotStarted() {
    ProbeReply reply;
    reply.error = "the network library could not start a request";
    return reply;
}

}  // namespace

ProbeReply CurlNetProbe::Request(const FormRequest& request) {
    // Declared before the handle and so destroyed after it: libcurl may use the error buffer until
    // the handle is cleaned up.
    Transfer transfer;
    transfer.caFile = caFile_;
    Handle handle = Prepare(request.url, transfer, limits_);
    if (!handle) {
        return NotStarted();
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : BuildHeaderLines(request)) {
        headers = curl_slist_append(headers, line.c_str());
    }
    // A header name with nothing after the colon removes that header. Otherwise libcurl may send
    // "Expect: 100-continue" with a larger POST and wait for an answer that some servers never
    // give.
    headers = curl_slist_append(headers, "Expect:");
    const std::string body = BuildFormBody(request.style, request.fields);
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (!request.userAgent.empty()) {
        curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
    }
    if (request.verb == HttpVerb::Post) {
        // The explicit size keeps a zero byte from ending the body early. CURLOPT_POSTFIELDS
        // stores only the pointer, so `body` must live until the transfer is done.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    }
    const CURLcode code = curl_easy_perform(h);
    ProbeReply reply = Finish(h, code, transfer);
    // The handle refers to this list without copying it, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    return reply;
}

ProbeReply CurlNetProbe::Connect(const std::string& url) {
    Transfer transfer;
    transfer.caFile = caFile_;
    Handle handle = Prepare(url, transfer, limits_);
    if (!handle) {
        return NotStarted();
    }
    // Connect (and shake hands) only: no request goes to the host.
    curl_easy_setopt(handle.get(), CURLOPT_CONNECT_ONLY, 1L);
    // As the host gets no request, success shows in the outcome and the elapsed time, not in a
    // status or body from it.
    const CURLcode code = curl_easy_perform(handle.get());
    return Finish(handle.get(), code, transfer);
}

}  // namespace updatedeck
