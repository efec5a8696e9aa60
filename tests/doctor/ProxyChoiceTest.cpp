// The proxy a request takes from the environment, by libcurl's rules.
#include <gtest/gtest.h>

#include <map>

#include "doctor/NoProxyList.h"
#include "doctor/ProxyChoice.h"

namespace updatedeck {
namespace {

TEST(NoProxyList, MatchesAsLibcurlDoes) {
    const struct {
        const char* noProxy;
        const char* host;
        bool matches;
    } cases[] = {
        {"*", "anything.example", true},
        {"*", "10.1.2.3", true},
        {"example.com", "example.com", true},
        {"example.com", "www.example.com", true},
        {"example.com", "myexample.com", false},
        {".example.com", "example.com", true},
        {".example.com", "a.b.example.com", true},
        {"example.com.", "www.example.com", true},
        {"example.com", "www.example.com.", true},
        {"EXAMPLE.com", "Www.Example.COM", true},
        {"www.example.com", "example.com", false},
        {"other.org,example.com", "example.com", true},
        {"other.org , example.com", "example.com", true},
        {"other.org example.com", "example.com", true},  // blanks separate too
        {",,example.com,,", "example.com", true},
        {"*.example.com", "www.example.com", false},  // '*' only as the whole list
        {"other.org,*", "www.example.com", false},
        {"example.com:8443", "example.com", false},  // a port in an entry matches nothing
        {"", "example.com", false},
        {"10.0.0.0/8", "10.20.30.40", true},
        {"10.0.0.0/8", "11.0.0.1", false},
        {"192.168.1.7", "192.168.1.7", true},
        {"192.168.1.7/0", "192.168.1.7", true},  // no prefix: the whole address
        {"192.168.1.0/33", "192.168.1.7", false},
        {".0.0.1", "127.0.0.1", false},  // addresses are not matched as names
        {"localhost", "127.0.0.1", false},
        // IPv6 addresses are matched as names, as libcurl 7.88 does.
        {"::1", "[::1]", true},
        {"::1/128", "[::1]", false},
        {"fd00::/8", "[fd12:3456::1]", false},
        {"0:0:0:0:0:0:0:1", "[::1]", false},
        {"[::1]", "[::1]", false},
        {"127.0.0.1", "[::1]", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoProxyMatches(c.noProxy, c.host), c.matches)
            << "no_proxy=\"" << c.noProxy << "\" host " << c.host;
    }
}

ProxyChoice With(std::map<std::string, std::string> variables) {
    return ProxyChoice([variables](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    });
}

TEST(ProxyChoice, VariablesInLibcurlsOrder) {
    using Env = std::map<std::string, std::string>;
    const struct {
        const char* name;
        Env env;
        const char* scheme;
        const char* variable;  // "" : direct
    } cases[] = {
        {"nothing set", {}, "https", ""},
        {"https_proxy", {{"https_proxy", "a:1"}, {"all_proxy", "b:2"}}, "https", "https_proxy"},
        {"lower case first",
         {{"https_proxy", "a:1"}, {"HTTPS_PROXY", "b:2"}},
         "https",
         "https_proxy"},
        {"upper case HTTPS_PROXY", {{"HTTPS_PROXY", "b:2"}}, "https", "HTTPS_PROXY"},
        {"upper case HTTP_PROXY ignored", {{"HTTP_PROXY", "b:2"}}, "http", ""},
        {"http_proxy for http only", {{"http_proxy", "a:1"}}, "https", ""},
        {"all_proxy", {{"all_proxy", "a:1"}, {"ALL_PROXY", "b:2"}}, "http", "all_proxy"},
        {"ALL_PROXY", {{"ALL_PROXY", "b:2"}}, "HTTPS", "ALL_PROXY"},
        {"empty counts as unset",
         {{"https_proxy", ""}, {"all_proxy", "a:1"}},
         "https",
         "all_proxy"},
        {"no_proxy wins", {{"https_proxy", "a:1"}, {"no_proxy", "svc.example"}}, "https", ""},
        {"NO_PROXY", {{"https_proxy", "a:1"}, {"NO_PROXY", ".example"}}, "https", ""},
        {"no_proxy before NO_PROXY",
         {{"https_proxy", "a:1"}, {"no_proxy", "other.org"}, {"NO_PROXY", "*"}},
         "https",
         "https_proxy"},
        {"empty no_proxy",
         {{"https_proxy", "a:1"}, {"no_proxy", ""}, {"NO_PROXY", "*"}},
         "https",
         ""},
    };
    for (const auto& c : cases) {
        const ProxyDecision decision = With(c.env).For(c.scheme, "svc.example");
        const bool direct = *c.variable == '\0';
        EXPECT_EQ(decision.route, direct ? ProxyRoute::Direct : ProxyRoute::ThroughProxy) << c.name;
        if (!direct) {
            EXPECT_EQ(decision.variable, c.variable) << c.name;
        }
    }
}

TEST(ProxyChoice, ProxyUrls) {
    const struct {
        const char* url;
        ProxyRoute route;
        const char* host;
        long port;
        const char* user;
        const char* password;
    } cases[] = {
        {"proxy.lan:3128", ProxyRoute::ThroughProxy, "proxy.lan", 3128, "", ""},
        {"http://proxy.lan", ProxyRoute::ThroughProxy, "proxy.lan", 1080, "", ""},
        {"HTTP://proxy.lan:8080/", ProxyRoute::ThroughProxy, "proxy.lan", 8080, "", ""},
        {"http://us%40er:p%3Ass%20w@proxy.lan:8080", ProxyRoute::ThroughProxy, "proxy.lan", 8080,
         "us@er", "p:ss w"},
        {"http://user@proxy.lan:8080", ProxyRoute::ThroughProxy, "proxy.lan", 8080, "user", ""},
        {"http://[fd00::1]:3128", ProxyRoute::ThroughProxy, "[fd00::1]", 3128, "", ""},
        {"socks5://proxy.lan:1081", ProxyRoute::ThroughProxy, "proxy.lan", 1081, "", ""},
        {"SOCKS5H://proxy.lan", ProxyRoute::ThroughProxy, "proxy.lan", 1080, "", ""},
        {"https://proxy.lan", ProxyRoute::ThroughProxy, "proxy.lan", 443, "", ""},
        {"ftp://proxy.lan:21", ProxyRoute::Unusable, "", 0, "", ""},
        {"http://", ProxyRoute::Unusable, "", 0, "", ""},
    };
    for (const auto& c : cases) {
        const ProxyDecision decision = With({{"https_proxy", c.url}}).For("https", "svc.example");
        EXPECT_EQ(decision.route, c.route) << c.url;
        EXPECT_EQ(decision.server.host, c.host) << c.url;
        EXPECT_EQ(decision.server.port, c.port) << c.url;
        EXPECT_EQ(decision.server.user, c.user) << c.url;
        EXPECT_EQ(decision.server.password, c.password) << c.url;
    }
}

TEST(ProxyChoice, DescriptionNeverCarriesCredentials) {
    const ProxyDecision decision =
        With({{"https_proxy", "http://user:secret@proxy.lan:3128"}}).For("https", "svc.example");
    EXPECT_EQ(decision.server.Described(), "proxy.lan:3128 (with credentials)");
    EXPECT_EQ(With({{"https_proxy", "proxy.lan:3128"}}).For("https", "x").server.Described(),
              "proxy.lan:3128");
}

}  // namespace
}  // namespace updatedeck
