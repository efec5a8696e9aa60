#pragma once

#include "CliCommand.h"

namespace updatedeck {

class UrlTable;

// Endpoint discovery as the login window runs it at start: UrlXiaFa.ini deleted and rewritten,
// the process's URL table loaded from it. Returns that table.
UrlTable& DiscoverProcessEndpoints(CliRun& run);

}  // namespace updatedeck
