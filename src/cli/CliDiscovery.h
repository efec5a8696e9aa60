#pragma once

#include "CliCommand.h"

namespace updatedeck {

class UrlTable;

// Endpoint discovery as the login window runs it at start: UrlXiaFa.ini deleted and rewritten,
// the session's URL table loaded from it. Returns that table. When the configuration service
// cannot be reached (a refused certificate, say), says why on standard error: the window goes on
// without a word there, but a script needs to know.
UrlTable& DiscoverProcessEndpoints(CliRun& run);

}  // namespace updatedeck
