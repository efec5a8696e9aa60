#include "ServiceMounts.h"

#include "AccountService.h"

namespace updatedeck::sim {

void MountServiceHandlers(httplib::Server& server, SimState& state, const std::string&) {
    MountAccountService(server, state);
}

}  // namespace updatedeck::sim
