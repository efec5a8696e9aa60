#include "ProcessEndpoints.h"

#include "CurlHttpTransport.h"
#include "EndpointDiscovery.h"
#include "HttpOptions.h"

namespace updatedeck {

UrlTable& DiscoverProcessEndpoints(const AppContext& context, UrlTable& table,
                                   std::string* failure) {
    const AppSettings::Network& network = context.settings.network;
    CurlHttpTransport transport(HttpOptionsFor(context));
    EndpointDiscovery discovery(
        transport, context.session.appDir,
        {network.geoHost, network.configHostChina, network.configHostGlobal});
    discovery.DiscoverEndpoints(table);
    if (failure) {
        *failure = discovery.Failure();
    }
    return table;
}

}  // namespace updatedeck
