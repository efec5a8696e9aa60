#pragma once

#include <string>

namespace updatedeck {

struct AppContext;

// How the HTTP client connects. The proxy comes from the environment (http_proxy, https_proxy,
// no_proxy), the way the system proxy is configured on this platform.
struct HttpOptions {
    // PEM bundle trusted besides the system store; empty for none.
    std::string caFile;
    // The client certificate (with its key) the SOAP calls present; requests to their hosts
    // present it too, so that they can go out on the connections those calls keep.
    std::string clientCertificate;
    std::string keyPassword;
    long connectTimeoutMs = 30000;
    // One further connection attempt is made after this pause when connecting fails.
    long retryDelayMs = 1000;
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds ends as a
    // TransportError, so that a silent or trickling peer cannot hold a window or the download
    // worker for ever.
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 60;
    // A text request (not a file download) ends after this long, however fast it moves.
    long textRequestSeconds = 120;
    // A text reply body larger than this is refused as a TransportError, before it is held.
    long long maxTextReplyBytes = 4LL * 1024 * 1024;
};

// The options of the settings: a relative CaFile is taken from the program folder.
HttpOptions HttpOptionsFor(const AppContext& context);

}  // namespace updatedeck
