#include "CliDiscovery.h"

#include <cstdio>

#include "app/CliTexts.h"
#include "net/ProcessEndpoints.h"

namespace updatedeck {

UrlTable& DiscoverProcessEndpoints(CliRun& run) {
    std::string failure;
    UrlTable& table = DiscoverProcessEndpoints(run.context, run.session.urls(), &failure);
    if (!failure.empty()) {
        const std::string& appDir = run.context.session.appDir;
        std::fprintf(stderr, "%s\n%s\n", CliText(appDir, "DiscoveryFailed", failure).c_str(),
                     CliText(appDir, "DoctorHint").c_str());
    }
    return table;
}

}  // namespace updatedeck
