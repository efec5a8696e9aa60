/*
 * Turns a CurlSetup into options on a libcurl handle, stopping at the first one refused. It relies
 * on the handle being at its defaults, because limits of 0 and absent certificates are skipped
 * rather than cleared. UsableCaFile serves both SetTls and Identity, so handles are grouped by the
 * CA file that would be loaded.
 */
#include "CurlSetup.h"

#include <unistd.h>

#include "CurlShare.h"
#include "NetTrace.h"

namespace updatedeck {
namespace {

template <typename Value>
bool Set(CURL* handle, CURLoption option, Value value) {
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

// libcurl's directory of the system's certificates stays in charge beside the file; a missing or
// unreadable file leaves it alone.
bool SetTls(CURL* handle, const CurlSetup& setup) {
    bool ok = true;
    if (const std::string caFile = setup.UsableCaFile(); !caFile.empty()) {
        ok = Set(handle, CURLOPT_CAINFO, caFile.c_str());
    } else if (!setup.caFile.empty() && NetTraceEnabled()) {
        NetTraceLine(":", "CA file not loaded: " + setup.caFile);
    }
    if (ok && !setup.clientCertificate.empty()) {
        // One PEM file serves as certificate and key, so the same path is set twice.
        ok = Set(handle, CURLOPT_SSLCERT, setup.clientCertificate.c_str()) &&
             Set(handle, CURLOPT_SSLKEY, setup.clientCertificate.c_str()) &&
             Set(handle, CURLOPT_KEYPASSWD, setup.keyPassword.c_str());
    }
    return ok;
}

bool SetLimits(CURL* handle, const CurlSetup& setup) {
    bool ok = Set(handle, CURLOPT_CONNECTTIMEOUT_MS, setup.connectTimeoutMs) &&
              Set(handle, CURLOPT_LOW_SPEED_LIMIT, setup.lowSpeedBytesPerSecond) &&
              Set(handle, CURLOPT_LOW_SPEED_TIME, setup.lowSpeedSeconds);
    if (ok && setup.totalMs > 0) {
        ok = Set(handle, CURLOPT_TIMEOUT_MS, setup.totalMs);
    }
    if (ok && setup.maxReplyBytes > 0) {
        ok = Set(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(setup.maxReplyBytes));
    }
    return ok;
}

}  // namespace

// Checked anew on each call: a CA file that becomes readable later changes the identity, and
// requests stop getting the handles used without it.
std::string CurlSetup::UsableCaFile() const {
    return !caFile.empty() && ::access(caFile.c_str(), R_OK) == 0 ? caFile : std::string();
}

std::string CurlSetup::Identity() const {
    return UsableCaFile() + '\n' + clientCertificate + '\n' + keyPassword;
}

// CURLOPT_NOSIGNAL keeps libcurl from using signals for time-outs, which is unsafe with several
// threads. Suppressing CONNECT headers keeps a proxy's tunnel reply out of the header callback. A
// null share is skipped, and the handle then works alone.
bool ApplyCurlSetup(CURL* handle, const CurlSetup& setup) {
    CURLSH* share = ProcessCurlShare();
    return (share == nullptr || Set(handle, CURLOPT_SHARE, share)) &&
           Set(handle, CURLOPT_PROTOCOLS_STR, "http,https") &&
           Set(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
           Set(handle, CURLOPT_NOSIGNAL, 1L) && Set(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
           SetTls(handle, setup) && SetLimits(handle, setup);
}

}  // namespace updatedeck
