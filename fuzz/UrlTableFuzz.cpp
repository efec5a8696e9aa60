// The URL table from the configuration service to UrlXiaFa.ini and back into memory. The input
// gives key and value pairs, sent as a well-formed configuration answer: whatever they hold,
// the file written must not gain keys or sections of its own, so every value in the table is
// one the service sent for that key (as the reader trims it, cut to 259 characters). The
// rest of the input is also loaded as a URL table file as found on disk.
#include <json/value.h>
#include <json/writer.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "FakeTransport.h"
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "app/AtomicFile.h"
#include "app/Utf8.h"
#include "net/EndpointDiscovery.h"
#include "net/UrlKeys.h"

namespace updatedeck::fuzz {
namespace {

constexpr std::size_t kMaxValueChars = 259;

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string ConfigAnswer(const Pairs& pairs) {
    Json::Value answer;
    answer["code"] = 0;
    answer["msg"] = "success";
    answer["data"]["version"] = "1.0.0";
    Json::Value& urls = answer["data"]["urls"];
    urls = Json::Value(Json::arrayValue);
    for (const auto& [key, value] : pairs) {
        Json::Value entry;
        entry["key"] = key;
        entry["value"] = value;
        urls.append(entry);
    }
    return Json::writeString(Json::StreamWriterBuilder(), answer);
}

// A value the table may hold for `key`: one that was sent for it, as a reader sees it.
bool SentFor(std::string_view key, const std::string& value, const Pairs& pairs) {
    for (const auto& [sentKey, sentValue] : pairs) {
        std::string seen = TrimBlanks(sentValue);
        if (seen.size() >= 2 && (seen.front() == '"' || seen.front() == '\'') &&
            seen.back() == seen.front()) {
            seen = seen.substr(1, seen.size() - 2);
        }
        if (EqualsNoCase(TrimBlanks(RewriteUrlKey(sentKey)), key) &&
            Utf8Truncate(seen, kMaxValueChars) == value) {
            return true;
        }
    }
    return false;
}

void CheckFetched(const Pairs& pairs) {
    testing::FakeTransport transport([&](const FormRequest& request) {
        return testing::OkReply(request.url.find("/json") != std::string::npos
                                    ? R"({"country":"China"})"
                                    : ConfigAnswer(pairs));
    });
    EndpointDiscovery discovery(transport, ScratchFolder(), {"geo.test", "cn.test", "gl.test"});
    UrlTable table;
    discovery.DiscoverEndpoints(table);
    const auto& keys = UrlTableKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& value = table.Values()[i];
        if (!value.empty() && !SentFor(keys[i], value, pairs)) {
            std::abort();
        }
    }
}

void CheckLoaded(std::string_view fileBytes) {
    const std::string path = ScratchFolder() + "/loaded-urls.ini";
    if (!WriteFileAtomically(path, fileBytes).ok) {
        return;
    }
    UrlTable table;
    table.Load(path);
    for (const std::string& value : table.Values()) {
        if (Utf8CountChars(value) > kMaxValueChars) {
            std::abort();
        }
    }
}

}  // namespace
}  // namespace updatedeck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    updatedeck::fuzz::FuzzInput input(data, size);
    const std::size_t count = input.Choice() % 8;
    updatedeck::fuzz::Pairs pairs;
    for (std::size_t i = 0; i < count && !input.Empty(); ++i) {
        // The service's text is UTF-8 on the wire; other bytes are not kept as sent by design.
        std::string key = updatedeck::Utf8Sanitize(input.Record());
        std::string value = updatedeck::Utf8Sanitize(input.Record());
        pairs.emplace_back(std::move(key), std::move(value));
    }
    updatedeck::fuzz::CheckFetched(pairs);
    updatedeck::fuzz::CheckLoaded(input.Rest());
    return 0;
}
