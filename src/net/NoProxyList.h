#pragma once

#include <string_view>

namespace updatedeck {

// Whether the value of no_proxy names `host` (as a URL carries it: IPv6 in brackets), matched
// the way libcurl matches it; ProxyChoice states the rules.
bool NoProxyMatches(std::string_view noProxy, std::string_view host);

}  // namespace updatedeck
