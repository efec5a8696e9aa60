#pragma once

#include "CliCommand.h"

namespace updatedeck {

// owner --serial S [--endpoint URL]: which account owns a serial number.
int RunOwnerCommand(CliRun& run);

}  // namespace updatedeck
