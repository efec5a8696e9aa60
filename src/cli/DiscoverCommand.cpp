#include "DiscoverCommand.h"

#include <cstdio>

#include "CliDiscovery.h"
#include "CliJson.h"
#include "app/TerminalSafe.h"
#include "net/UrlKeys.h"
#include "net/UrlTable.h"

namespace updatedeck {

// Runs endpoint discovery as the login window does at start (UrlXiaFa.ini is deleted and
// rewritten) and prints the endpoints the program uses. Discovery reports no failure of its own,
// so the exit status tells scripts whether any endpoint was found.
int RunDiscoverCommand(CliRun& run) {
    const UrlTable& table = DiscoverProcessEndpoints(run);
    bool found = false;
    Json::Value document(Json::objectValue);
    for (std::string_view key : kUsedUrlKeys) {
        const std::string name(key);
        if (run.options.json) {
            document[name] = table.Value(key);
        } else {
            std::printf("%s=%s\n", name.c_str(), TerminalSafe(table.Value(key)).c_str());
        }
        found = found || !table.Value(key).empty();
    }
    if (run.options.json) {
        PrintJson(document);
    }
    return found ? 0 : 1;
}

}  // namespace updatedeck
