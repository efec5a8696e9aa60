/*
 * Entry point that lists removable drives; finding none still returns 0.
 */
#pragma once

#include "CliCommand.h"

namespace updatedeck {

int RunDrivesCommand(CliRun& run);

}  // namespace updatedeck
