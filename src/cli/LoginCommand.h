#pragma once

#include "CliCommand.h"

namespace updatedeck {

// updatedeck-cli login [--serial TEXT] [--password P] [--email E]
int RunLoginCommand(CliRun& run);

}  // namespace updatedeck
