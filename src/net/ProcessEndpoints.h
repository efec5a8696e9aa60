#pragma once

#include <string>

#include "UrlTable.h"
#include "app/AppContext.h"

namespace updatedeck {

// Endpoint discovery as the login window runs it while it opens, with the settings' hosts:
// UrlXiaFa.ini deleted and fetched afresh, `table` loaded from it. Returns `table`. `failure`, when
// given, says why the configuration service could not be reached (empty when it answered).
UrlTable& DiscoverProcessEndpoints(const AppContext& context, UrlTable& table,
                                   std::string* failure = nullptr);

}  // namespace updatedeck
