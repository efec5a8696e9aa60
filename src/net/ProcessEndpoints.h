#pragma once

#include "UrlTable.h"
#include "app/AppContext.h"

namespace updatedeck {

// Endpoint discovery as the login window runs it while it opens, with the settings' hosts:
// UrlXiaFa.ini deleted and fetched afresh, the process's URL table loaded from it. Returns
// that table.
UrlTable& DiscoverProcessEndpoints(const AppContext& context);

}  // namespace updatedeck
