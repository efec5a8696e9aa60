#pragma once

#include "CliCommand.h"

namespace updatedeck {

// device info: the found scanner's identity and version texts.
// device upgrade --folder DIR: sends DIR to the scanner as the firmware upgrade sends its
// staging folder.
int RunDeviceCommand(CliRun& run);

}  // namespace updatedeck
