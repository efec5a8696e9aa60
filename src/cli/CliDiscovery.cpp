#include "CliDiscovery.h"

#include "net/ProcessEndpoints.h"

namespace updatedeck {

UrlTable& DiscoverProcessEndpoints(CliRun& run) {
    return DiscoverProcessEndpoints(run.context);
}

}  // namespace updatedeck
