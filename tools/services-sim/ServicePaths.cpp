/*
 * Builds the table of service addresses by joining fixed paths to the given base, so a client that
 * follows the table comes back to the server that gave it. The downloads alone can lead to another
 * server.
 */
#include "ServicePaths.h"

namespace updatedeck::sim {

std::vector<std::pair<std::string, std::string>> UrlTableEntries(const std::string& baseUrl,
                                                                 const std::string& downloadBase) {
    // With an empty downloadBase both download entries stay on baseUrl like the rest.
    const std::string& downloads = downloadBase.empty() ? baseUrl : downloadBase;
    return {
        {"login", baseUrl + kLoginPath},
        {"reg_user", baseUrl + kRegisterPath},
        // The user service's entry is a base; the program appends the service path itself.
        {"api.z593", baseUrl},
        {"productservice.*", baseUrl + kProductServicePath},
        {"z593slatediagsoftservice.*", baseUrl + kDiagSoftServicePath},
        {"z593slatepublicsoftservice.*", baseUrl + kPublicSoftServicePath},
        {"queryLatestDiagSofts", baseUrl + kHistoryServicePath},
        {"downloaddiagsoftwsnew.action", downloads + kDiagDownloadPath},
        {"publicsoft download", downloads + kPublicDownloadPath},
        {"config urls", baseUrl + kConfigPath},
    };
}

}  // namespace updatedeck::sim
