#include "EndpointDiscovery.h"

#include <algorithm>
#include <filesystem>

#include "JsonText.h"
#include "app/AtomicFile.h"
#include "app/IniDocument.h"
#include "app/ProgramFiles.h"
#include "app/TextCodec.h"

namespace updatedeck {
namespace {

constexpr const char* kConfigQuery =
    "/?action=config_service.urls&app_id=2520&config_no=1.0.0&is_https=1";

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A key or value from the service must not be able to add lines, sections or keys of its own
// to the file.
bool SafeEntry(std::string_view key, std::string_view value) {
    return !key.empty() && !HasLineBreak(key) && !HasLineBreak(value) &&
           key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';';
}

void WriteUrlEntries(const Json::Value& data, IniDocument& ini) {
    if (!data.isObject() || !data["urls"].isArray()) {
        return;
    }
    const Json::Value& urls = data["urls"];
    for (const Json::Value& entry : urls) {
        // The key is rewritten and converted first, so SafeEntry judges key and value in the form
        // the document receives. A rejected entry is left out and the rest are still taken.
        const std::string key = AnsiToWide(RewriteUrlKey(JsonText(entry, "key")));
        const std::string value = AnsiToWide(JsonText(entry, "value"));
        if (SafeEntry(key, value)) {
            ini.Set("url", key, value);
        }
    }
}

}  // namespace

// "login.v2 url*" becomes "login_v2_url_". Different keys can end up the same: "a.b" and "a b"
// both give "a_b".
std::string RewriteUrlKey(std::string key) {
    std::replace(key.begin(), key.end(), '.', '_');
    std::replace(key.begin(), key.end(), ' ', '_');
    std::replace(key.begin(), key.end(), '*', '_');
    return key;
}

EndpointDiscovery::EndpointDiscovery(HttpTransport& transport, std::string appDir,
                                     DiscoveryHosts hosts)
    : transport_(transport), appDir_(std::move(appDir)), hosts_(std::move(hosts)) {}

std::string EndpointDiscovery::UrlTablePath() const {
    return UrlTableFile(appDir_);
}

// The old file goes first, so a failed fetch cannot leave an earlier table to be loaded. The fetch
// result is not needed here, as loading follows either way.
void EndpointDiscovery::DiscoverEndpoints(UrlTable& table) {
    std::error_code ignored;
    std::filesystem::remove(UrlTablePath(), ignored);
    FetchUrlTable();
    LoadUrlTable(table);
}

// The request has no fields, yet BuildFormBody makes an empty form of it, which CurlExchange sends
// along with the GET.
FormRequest GeoLookupRequest(const std::string& geoHost) {
    FormRequest request;
    request.url = "http://" + geoHost + "/json";
    request.verb = HttpVerb::Get;
    request.contentTypeLine = std::string(kJsonContentType);
    request.style = FormStyle::QuotedNames;
    return request;
}

FormRequest UrlTableRequest(const std::string& configHost) {
    return QuotedFormPost("https://" + configHost + kConfigQuery, {});
}

bool UsesChinaBase(const std::string& country) {
    return country.empty() || country == "China";
}

std::string EndpointDiscovery::LookupCountry() {
    const FormReply reply = transport_.SendFormRequest(GeoLookupRequest(hosts_.geoHost));
    if (reply.outcome != FormOutcome::Ok) {
        return {};
    }
    const auto answer = ParseJsonReply(reply.text);
    return answer ? JsonText(*answer, "country") : std::string();
}

// A failed lookup does not stop the fetch: it gives an empty country, which selects the China
// base.
bool EndpointDiscovery::FetchUrlTable() {
    const std::string country = LookupCountry();
    const FormReply reply = transport_.SendFormRequest(
        UrlTableRequest(UsesChinaBase(country) ? hosts_.configHostChina : hosts_.configHostGlobal));
    failure_.clear();
    if (reply.outcome != FormOutcome::Ok) {
        // The most specific reason wins: the transport's own text, then the status, as in "HTTP
        // status 404", then the outcome's name.
        failure_ = !reply.errorText.empty() ? reply.errorText
                   : reply.status != 0      ? "HTTP status " + std::to_string(reply.status)
                                            : std::string(FormOutcomeName(reply.outcome));
        return false;
    }
    const auto answer = ParseJsonReply(reply.text);
    const auto code = answer ? JsonCode(*answer, "code") : std::nullopt;
    // The service was reached, so the result is true and failure_ stays empty, but no file is
    // written. A missing code also ends here, because an empty optional differs from 0.
    if (!answer || code != 0 || JsonText(*answer, "msg") != "success") {
        return true;
    }
    const Json::Value& data = (*answer)["data"];
    IniDocument ini;
    const std::string version = AnsiToWide(JsonText(data, "version"));
    if (!version.empty() && !HasLineBreak(version)) {
        ini.Set("VERSION", "config_no", version);
    }
    WriteUrlEntries(data, ini);
    // With neither a version nor a usable entry no file is made; a version alone is enough for
    // one.
    if (!ini.Sections().empty()) {
        WriteFileAtomically(UrlTablePath(), WideToAnsi(ini.Serialize()));
    }
    return true;
}

void EndpointDiscovery::LoadUrlTable(UrlTable& table) const {
    table.Load(UrlTablePath());
}

}  // namespace updatedeck
