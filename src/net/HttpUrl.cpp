#include "HttpUrl.h"

#include <curl/curl.h>

#include <memory>

#include "app/Utf8.h"

namespace updatedeck {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, TextDeleter>;

std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, flags) != CURLUE_OK || raw == nullptr) {
        return std::nullopt;
    }
    CurlText owned(raw);
    return std::string(owned.get());
}

}  // namespace

std::optional<HttpUrlParts> SplitHttpUrl(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle || url.empty() ||
        curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK) {
        return std::nullopt;
    }
    const auto scheme = Part(handle.get(), CURLUPART_SCHEME);
    const auto host = Part(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty() ||
        (!EqualsNoCase(*scheme, "http") && !EqualsNoCase(*scheme, "https"))) {
        return std::nullopt;
    }
    HttpUrlParts parts;
    parts.tls = EqualsNoCase(*scheme, "https");
    parts.host = *host;
    const auto port = Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.port = port ? std::stol(*port) : (parts.tls ? 443 : 80);
    const auto path = Part(handle.get(), CURLUPART_PATH).value_or("/");
    const auto query = Part(handle.get(), CURLUPART_QUERY);
    parts.object = query ? path + "?" + *query : path;
    return parts;
}

}  // namespace updatedeck
