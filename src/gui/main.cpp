/*
 * Entry point of the windowed program. The options are parsed first, so a help request or a bad
 * option ends the process with 0 or 2 before the session and the application object are built;
 * otherwise the application runs on that session.
 */
#include <cstdio>

#include "CUpdateDeckApp.h"
#include "app/AppOptions.h"
#include "app/CliTexts.h"
#include "session/UpdateSession.h"

int main(int argc, char** argv) {
    using namespace updatedeck;
    const AppOptions options = ParseAppOptions(argc, argv);
    // Tested ahead of the option errors, so help wins when both are set.
    if (options.help) {
        std::puts(
            "Usage: updatedeck [OPTIONS]\n"
            "\n"
            "UpdateDeck, the updater of a handheld car-diagnostic scanner: signs in with the\n"
            "scanner's serial number, lists the software offered for it and installs it onto the\n"
            "scanner's TF card or onto the scanner on the USB cable. updatedeck-cli does the same\n"
            "from the terminal.\n"
            "\n"
            "Options:\n"
            "  --app-dir DIR  use DIR as the program folder (languages, settings, data)\n"
            "  -h, --help     show this help and exit\n"
            "\n"
            "The Qt options (-platform, -display...) are taken as well.");
        return 0;
    }
    if (options.errorKind != AppOptions::Error::None) {
        std::fprintf(stderr, "%s\n", OptionErrorText(options).c_str());
        return 2;
    }
    // Declared before the application object and so destroyed after it, since locals go in reverse
    // order.
    UpdateSession session(options.appDir);
    CUpdateDeckApp app(argc, argv, InstanceLock::DefaultLockPath("UpdateDeck"));
    app.Run(session);
    return 0;
}
