#pragma once

#include "AppSettings.h"
#include "SessionState.h"

namespace updatedeck {

// What lives for the whole run: the session the windows share and the settings read at start.
struct AppContext {
    SessionState session;
    AppSettings settings;
};

}  // namespace updatedeck
