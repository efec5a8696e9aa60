#pragma once

#include "CliCommand.h"

namespace updatedeck {

// catalogue --serial TEXT [--password P] [--variant CAPTION]: signs in, runs the main window's
// opening load for one variant and prints the layout, the combination box, the rows with their
// version choices and the count label, tab-separated.
int RunCatalogueCommand(CliRun& run);

}  // namespace updatedeck
