#pragma once

#include <string>
#include <vector>

#include "SoapSimService.h"

namespace httplib {
class Server;
}

namespace updatedeck::sim {

// The paths of the product host's SOAP services. Every path answers every operation, so a URL
// table may point any of its SOAP keys at any of them.
std::vector<std::string> DefaultSoapPaths();

// Serves `service` at `paths` on `server` (plain or TLS). The service must outlive the server;
// call service.Stop() before server.stop() so delayed answers end at once.
void MountSoapServices(httplib::Server& server, SoapSimService& service,
                       const std::vector<std::string>& paths = DefaultSoapPaths());

}  // namespace updatedeck::sim
