#include "CliDiscovery.h"

#include <cstdio>

#include "app/CliTexts.h"
#include "net/ProcessEndpoints.h"

namespace updatedeck {

UrlTable& DiscoverProcessEndpoints(CliRun& run) {
    std::string failure;
    UrlTable& table = DiscoverProcessEndpoints(run.context, &failure);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n",
                     CliText(run.context.session.appDir, "DiscoveryFailed", failure).c_str());
    }
    return table;
}

}  // namespace updatedeck
