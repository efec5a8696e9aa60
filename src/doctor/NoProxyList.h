#pragma once

#include <string_view>

namespace updatedeck {

// Whether the value of no_proxy names `host` (as a URL carries it: IPv6 in brackets), matched
// the way libcurl 7.88 matches it, for the system check to say what the requests will do;
// ProxyChoice states the rules.
bool NoProxyMatches(std::string_view noProxy, std::string_view host);

}  // namespace updatedeck
