#pragma once

#include <string>

namespace updatedeck {

struct AppContext;

// How the HTTP client connects. The proxy comes from the environment (http_proxy, https_proxy,
// no_proxy), the way the system proxy is configured on this platform.
struct HttpOptions {
    // PEM bundle trusted besides the system store; empty for none.
    std::string caFile;
    long connectTimeoutMs = 30000;
    // One further connection attempt is made after this pause when connecting fails.
    long retryDelayMs = 1000;
    // A reply that stalls this long (no byte arriving) ends as a TransportError, so that a
    // silent peer cannot hold a window or the download worker for ever.
    long stallTimeoutSeconds = 60;
};

// The options of the settings: a relative CaFile is taken from the program folder.
HttpOptions HttpOptionsFor(const AppContext& context);

}  // namespace updatedeck
