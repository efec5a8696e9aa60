#include "ProxyChoice.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <memory>

#include "NoProxyList.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

// libcurl's ports for a proxy URL that names none.
constexpr long kDefaultProxyPort = 1080;
constexpr long kDefaultHttpsProxyPort = 443;

bool SpokenScheme(const std::string& scheme) {
    for (const char* spoken : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
        if (EqualsNoCase(scheme, spoken)) {
            return true;
        }
    }
    return false;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, flags) != CURLUE_OK || raw == nullptr) {
        return std::nullopt;
    }
    std::string text(raw);
    curl_free(raw);
    return text;
}

std::optional<ProxyServer> SplitProxyUrl(const std::string& value) {
    const std::string url = value.find("://") == std::string::npos ? "http://" + value : value;
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(),
                                CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    const auto scheme = Part(handle.get(), CURLUPART_SCHEME);
    const auto host = Part(handle.get(), CURLUPART_HOST);
    if (!scheme || !SpokenScheme(*scheme) || !host || host->empty()) {
        return std::nullopt;
    }
    ProxyServer server;
    server.host = *host;
    const auto port = Part(handle.get(), CURLUPART_PORT);
    server.port = port                             ? std::strtol(port->c_str(), nullptr, 10)
                  : EqualsNoCase(*scheme, "https") ? kDefaultHttpsProxyPort
                                                   : kDefaultProxyPort;
    server.user = Part(handle.get(), CURLUPART_USER, CURLU_URLDECODE).value_or("");
    server.password = Part(handle.get(), CURLUPART_PASSWORD, CURLU_URLDECODE).value_or("");
    return server;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

}  // namespace

std::string ProxyServer::Described() const {
    std::string text = host + ":" + std::to_string(port);
    if (!user.empty() || !password.empty()) {
        text += " (with credentials)";
    }
    return text;
}

ProxyChoice::ProxyChoice(Environment environment) : environment_(std::move(environment)) {}

std::optional<std::string> ProxyChoice::ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> ProxyChoice::Variable(const char* name) const {
    auto value = environment_(name);
    return value && !value->empty() ? value : std::nullopt;
}

std::optional<std::string> ProxyChoice::ProxyVariable(std::string_view scheme,
                                                      std::string& name) const {
    name = Lower(scheme) + "_proxy";
    if (auto value = Variable(name.c_str())) {
        return value;
    }
    if (name != "http_proxy") {
        name = Upper(name);
        if (auto value = Variable(name.c_str())) {
            return value;
        }
    }
    for (const char* fallback : {"all_proxy", "ALL_PROXY"}) {
        name = fallback;
        if (auto value = Variable(fallback)) {
            return value;
        }
    }
    return std::nullopt;
}

ProxyDecision ProxyChoice::For(std::string_view scheme, std::string_view host) const {
    ProxyDecision decision;
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (auto noProxy = Variable(name)) {
            if (NoProxyMatches(*noProxy, host)) {
                decision.variable = name;
                return decision;
            }
            break;
        }
    }
    const auto proxy = ProxyVariable(scheme, decision.variable);
    if (!proxy) {
        decision.variable.clear();
        return decision;
    }
    const auto server = SplitProxyUrl(*proxy);
    decision.route = server ? ProxyRoute::ThroughProxy : ProxyRoute::Unusable;
    decision.server = server.value_or(ProxyServer{});
    return decision;
}

}  // namespace updatedeck
