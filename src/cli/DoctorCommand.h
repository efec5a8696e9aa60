/*
 * Entry point of the system check; returns the report's exit status.
 */
#pragma once

#include "CliCommand.h"

namespace updatedeck {

int RunDoctorCommand(CliRun& run);

}  // namespace updatedeck
