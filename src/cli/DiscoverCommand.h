/*
 * Entry point of endpoint discovery; returns 1 when no endpoint was found.
 */
#pragma once

#include "CliCommand.h"

namespace updatedeck {

int RunDiscoverCommand(CliRun& run);

}  // namespace updatedeck
