#pragma once

#include <string>

#include "SimOptions.h"

namespace updatedeck::sim {

// Whether account creation is to answer "name taken" for `name` without looking at the
// accounts: the --taken patterns let a test or a demo make creation walk the candidate names.
bool IsTakenName(const SimOptions& options, const std::string& name);

}  // namespace updatedeck::sim
