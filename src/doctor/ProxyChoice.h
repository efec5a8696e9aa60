#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace updatedeck {

// A proxy named by the environment, split from its URL ("http://user:pass@host:port").
struct ProxyServer {
    std::string host;  // an IPv6 address keeps its brackets
    long port = 0;
    std::string user;      // percent-decoded; empty when the URL names none
    std::string password;  // percent-decoded

    // "host:port" and whether credentials were given, never the credentials themselves: what
    // traces may show.
    std::string Described() const;
};

enum class ProxyRoute {
    Direct,        // no proxy variable, or no_proxy names the host
    ThroughProxy,  // `server`; https goes through it with CONNECT
    Unusable,      // a proxy of a kind libcurl does not speak (ftp://...) or a malformed one:
                   // the request fails rather than go out around it
};

struct ProxyDecision {
    ProxyRoute route = ProxyRoute::Direct;
    ProxyServer server;
    std::string variable;  // the environment variable that decided, for traces
};

// Which proxy a request takes, by the rules libcurl 7.88 applies to the environment; the
// requests leave the choice to libcurl, and the system check tells the user with this what
// they will do:
// - no_proxy (else NO_PROXY): "*" alone means every host; otherwise names separated by commas
//   or blanks. A name matches the host itself or any host under it ("example.com" and
//   ".example.com" both match "example.com" and "www.example.com", not "myexample.com");
//   letter case and trailing dots do not count. For an IPv4 address host, entries are addresses
//   with an optional /bits prefix; an IPv6 address host is matched as a name ("::1" matches
//   "[::1]", "::1/128" does not). The request's port plays no part, and an entry that carries
//   a port matches nothing.
// - otherwise "<scheme>_proxy" in lower case, then in upper case except HTTP_PROXY (which CGI
//   programs set from a request header), then all_proxy, then ALL_PROXY. An empty variable
//   counts as unset.
// - a proxy URL without a scheme is http; http, https, socks4, socks4a, socks5 and socks5h
//   proxies are spoken to; without a port, port 443 for https and 1080 for the others.
class ProxyChoice {
  public:
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    explicit ProxyChoice(Environment environment = ProcessEnvironment);

    // `scheme` "http" or "https" (any case); `host` as a URL carries it (IPv6 in brackets).
    ProxyDecision For(std::string_view scheme, std::string_view host) const;

    static std::optional<std::string> ProcessEnvironment(const char* name);

  private:
    std::optional<std::string> Variable(const char* name) const;
    std::optional<std::string> ProxyVariable(std::string_view scheme, std::string& name) const;

    Environment environment_;
};

}  // namespace updatedeck
