#pragma once

#include <string>

namespace updatedeck::drill {

// What the driver does with the main window once it is open.
enum class DrillMoment {
    Prefetch,  // press Quit while the history prefetch runs
    Download,  // start a card download, press Quit while it runs, then end the process
    Finish,    // start a card download, press Quit once it has ended
};

struct DrillOptions {
    std::string appDir;
    std::string user = "demo";
    std::string password = "demo1234";
    std::string serial = "968390000105";
    DrillMoment moment = DrillMoment::Finish;
    // When Quit is pressed: from the opening, from the start of the download, or from its end.
    int afterMs = 0;
};

// False for an unknown option or a malformed value.
bool ParseDrillOptions(int argc, const char* const argv[], DrillOptions& options);
const char* DrillUsage();

}  // namespace updatedeck::drill
