#pragma once

#include "SimState.h"

namespace updatedeck::sim {

// GET /json: {"country": ...} as the public IP-geolocation service answers.
void MountGeoService(httplib::Server& server, SimState& state);

}  // namespace updatedeck::sim
