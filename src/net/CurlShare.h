#pragma once

#include <curl/curl.h>

namespace updatedeck {

// The one share of the process: every easy handle takes the host name lookups of the others,
// whichever client made them. Connections are not shared this way (libcurl's shared connection
// cache is not safe across threads); they stay with their handle, and CurlHandlePool hands a
// handle to the next request for the same origin. Neither are TLS sessions: OpenSSL reads a
// resumed session outside the share's lock while another thread may free it under the lock.
// Under TLS 1.3 a resumption saves no round trip, and under 1.2 one per new connection, of which
// a run opens few and those at once.
CURLSH* ProcessCurlShare();

}  // namespace updatedeck
