#pragma once

#include <optional>
#include <string>

namespace updatedeck {

struct HttpUrlParts {
    bool tls = false;  // https
    std::string host;
    long port = 0;       // the URL's port, else 443 for https and 80 for http
    std::string object;  // path with query
};

// Splits an absolute http or https URL (scheme in any case). Nothing for an empty or malformed
// URL, or one of another scheme.
std::optional<HttpUrlParts> SplitHttpUrl(const std::string& url);

}  // namespace updatedeck
