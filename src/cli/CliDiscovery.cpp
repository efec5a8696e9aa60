#include "CliDiscovery.h"

#include "net/CurlHttpTransport.h"
#include "net/EndpointDiscovery.h"
#include "net/UrlTable.h"

namespace updatedeck {

UrlTable& DiscoverProcessEndpoints(CliRun& run) {
    const AppSettings::Network& network = run.context.settings.network;
    CurlHttpTransport transport(HttpOptionsFor(run.context));
    EndpointDiscovery discovery(
        transport, run.context.session.appDir,
        {network.geoHost, network.configHostChina, network.configHostGlobal});
    UrlTable& table = ProcessUrlTable();
    discovery.DiscoverEndpoints(table);
    return table;
}

}  // namespace updatedeck
