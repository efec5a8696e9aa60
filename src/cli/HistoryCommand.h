/*
 * Entry point that prints install records, newest first, for a chosen target or all.
 */
#pragma once

#include "CliCommand.h"

namespace updatedeck {

int RunHistoryCommand(CliRun& run);

}  // namespace updatedeck
