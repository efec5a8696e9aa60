#pragma once

#include <string>

#include "SimState.h"

namespace updatedeck::sim {

// Mounts every service that answers on the HTTPS configuration bases and on the plain services
// port: the account API and the SOAP services; the download service joins here, from its own
// file, at the paths of ServicePaths.h. `baseUrl` is "scheme://host:port" of `server`.
void MountServiceHandlers(httplib::Server& server, SimState& state, const std::string& baseUrl);

}  // namespace updatedeck::sim
