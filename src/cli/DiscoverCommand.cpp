#include "DiscoverCommand.h"

#include <cstdio>

#include "CliDiscovery.h"
#include "net/UrlKeys.h"
#include "net/UrlTable.h"

namespace updatedeck {

// Runs endpoint discovery as the login window does at start (UrlXiaFa.ini is deleted and
// rewritten) and prints the endpoints the program uses. Discovery reports no failure of its own,
// so the exit status tells scripts whether any endpoint was found.
int RunDiscoverCommand(CliRun& run) {
    const UrlTable& table = DiscoverProcessEndpoints(run);
    bool found = false;
    for (std::string_view key : kUsedUrlKeys) {
        std::printf("%.*s=%s\n", static_cast<int>(key.size()), key.data(),
                    table.Value(key).c_str());
        found = found || !table.Value(key).empty();
    }
    return found ? 0 : 1;
}

}  // namespace updatedeck
