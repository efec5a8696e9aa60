/*
 * Declares a command function that takes a CliRun and returns an int.
 */
#pragma once

#include "CliCommand.h"

namespace updatedeck {

int RunVerifyCommand(CliRun& run);

}  // namespace updatedeck
