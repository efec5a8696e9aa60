/*
 * Serves the URL table as JSON, for GET and POST alike. The handler filters on the action, applies
 * the "config" fault and sends the table.
 */
#include "ConfigService.h"

#include <json/json.h>

#include "ServicePaths.h"

namespace updatedeck::sim {

std::string UrlTableAnswer(const SimState& state, const std::string& baseUrl, long long code) {
    Json::Value answer(Json::objectValue);
    answer["code"] = static_cast<Json::Int64>(code);
    answer["msg"] = code == 0 ? "success" : "failure";
    Json::Value& data = answer["data"] = Json::Value(Json::objectValue);
    data["version"] = state.options.configVersion;
    Json::Value& urls = data["urls"] = Json::Value(Json::arrayValue);
    auto entries = UrlTableEntries(baseUrl, state.downloadBase);
    // The extra entries are appended, not merged: a key that is already in the table appears
    // twice, with the extra one later.
    entries.insert(entries.end(), state.options.extraUrls.begin(), state.options.extraUrls.end());
    for (const auto& [key, value] : entries) {
        Json::Value entry(Json::objectValue);
        entry["key"] = key;
        entry["value"] = value;
        urls.append(entry);
    }
    return Json::writeString(Json::StreamWriterBuilder(), answer);
}

void MountConfigService(httplib::Server& server, SimState& state, const std::string& baseUrl) {
    // `baseUrl` is copied because the handler outlives this call; `state` is held by reference and
    // must outlive the server.
    auto handler = [&state, baseUrl](const httplib::Request& request, httplib::Response& response) {
        if (request.get_param_value("action") != "config_service.urls") {
            response.status = 404;
            return;
        }
        const Fault fault = state.faults.For("config");
        if (ApplyFault(fault, response)) {
            return;
        }
        // A forced code changes only `code` and `msg`; the version and the full table are still
        // sent.
        AnswerJson(response, UrlTableAnswer(state, baseUrl, fault.code.value_or(0)));
    };
    server.Post(kConfigPath, handler);
    server.Get(kConfigPath, handler);
}

}  // namespace updatedeck::sim
