#pragma once

#include <curl/curl.h>

#include <string>

namespace updatedeck {

// What every request of the program is sent with, SOAP calls and plain HTTP alike, so that
// both go the same way: the proxy the environment names (http_proxy, https_proxy, no_proxy,
// all_proxy, as libcurl reads them), certificates verified against the system store plus the CA
// file, the client certificate where one is given, and bounds no peer can stretch.
struct CurlSetup {
    std::string caFile;             // PEM bundle trusted besides the system store; empty: none
    std::string clientCertificate;  // PEM holding certificate and key; empty: none
    std::string keyPassword;
    long connectTimeoutMs = 30000;
    // Slower than this over lowSpeedSeconds ends the transfer as a time-out.
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 60;
    long totalMs = 0;             // 0: a transfer may take as long as it keeps moving
    long long maxReplyBytes = 0;  // a reply announcing more is refused; 0: no limit

    // The CA file when it can be read, else empty.
    std::string UsableCaFile() const;
    // What a connection was verified and authenticated with. libcurl reuses a kept connection
    // for any handle going to its origin, whatever CA file or pass phrase that handle has, so
    // handles are only lent to requests of the same identity (see CurlHandlePool).
    std::string Identity() const;
};

// Sets the options of `setup` on `handle`, the process's share among them. False when libcurl
// refuses one.
bool ApplyCurlSetup(CURL* handle, const CurlSetup& setup);

}  // namespace updatedeck
