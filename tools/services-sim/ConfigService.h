#pragma once

#include <string>

#include "SimState.h"

namespace updatedeck::sim {

// The configuration service at "/?action=config_service.urls&...": the URL table, pointing back
// at `baseUrl`, the server that mounts it.
void MountConfigService(httplib::Server& server, SimState& state, const std::string& baseUrl);

std::string UrlTableAnswer(const SimState& state, const std::string& baseUrl, long long code);

}  // namespace updatedeck::sim
