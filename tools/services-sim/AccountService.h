#pragma once

#include "SimState.h"

namespace updatedeck::sim {

// The account web API: login and account creation, multipart form posts answering JSON.
void MountAccountService(httplib::Server& server, SimState& state);

}  // namespace updatedeck::sim
