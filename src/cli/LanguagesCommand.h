/*
 * Entry point of the language listing; returns 0 even for an empty list.
 */
#pragma once

#include "CliCommand.h"

namespace updatedeck {

int RunLanguagesCommand(CliRun& run);

}  // namespace updatedeck
