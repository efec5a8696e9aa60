#pragma once

#include <curl/curl.h>

namespace updatedeck {

// The one share of the process: every easy handle resumes the TLS sessions and takes the host
// name lookups of the others, whichever client made them. Connections are not shared this
// way (libcurl's shared connection cache is not safe across threads); they stay with their
// handle, and CurlHandlePool hands a handle to the next request for the same origin.
CURLSH* ProcessCurlShare();

}  // namespace updatedeck
