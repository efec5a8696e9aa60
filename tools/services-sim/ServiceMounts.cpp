/*
 * Adds the account handlers to a server, and the SOAP handlers if that service has been created.
 */
#include "ServiceMounts.h"

#include "AccountService.h"
#include "SoapSimMount.h"

namespace updatedeck::sim {

void MountServiceHandlers(httplib::Server& server, SimState& state, const std::string&) {
    MountAccountService(server, state);
    if (state.soap) {
        MountSoapServices(server, *state.soap);
    }
}

}  // namespace updatedeck::sim
