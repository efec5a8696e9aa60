#include "ServicePaths.h"

namespace updatedeck::sim {

std::vector<std::pair<std::string, std::string>> UrlTableEntries(const std::string& baseUrl) {
    return {
        {"login", baseUrl + kLoginPath},
        {"reg_user", baseUrl + kRegisterPath},
        // The user service's entry is a base; the program appends the service path itself.
        {"api.z593", baseUrl},
        {"productservice.*", baseUrl + kProductServicePath},
        {"z593slatediagsoftservice.*", baseUrl + kDiagSoftServicePath},
        {"z593slatepublicsoftservice.*", baseUrl + kPublicSoftServicePath},
        {"queryLatestDiagSofts", baseUrl + kHistoryServicePath},
        {"downloaddiagsoftwsnew.action", baseUrl + kDiagDownloadPath},
        {"publicsoft download", baseUrl + kPublicDownloadPath},
        {"config urls", baseUrl + kConfigPath},
    };
}

}  // namespace updatedeck::sim
