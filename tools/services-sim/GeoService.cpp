/*
 * Answers the country lookup with a small JSON object, unless a fault set for "geo" has already
 * filled the response. An option leaves the country out while the status still says success.
 */
#include "GeoService.h"

#include <json/json.h>

#include "ServicePaths.h"

namespace updatedeck::sim {

void MountGeoService(httplib::Server& server, SimState& state) {
    // The handler keeps a reference to the state, so the state must outlive the server.
    server.Get(kGeoPath, [&state](const httplib::Request&, httplib::Response& response) {
        if (ApplyFault(state.faults.For("geo"), response)) {
            return;
        }
        Json::Value answer(Json::objectValue);
        answer["status"] = "success";
        if (!state.options.countryMissing) {
            answer["country"] = state.options.country;
        }
        answer["query"] = "127.0.0.1";
        AnswerJson(response, Json::writeString(Json::StreamWriterBuilder(), answer));
    });
}

}  // namespace updatedeck::sim
