#include <cstdio>

#include "CUpdateDeckApp.h"
#include "app/AppOptions.h"
#include "app/CliTexts.h"

int main(int argc, char** argv) {
    using namespace updatedeck;
    const AppOptions options = ParseAppOptions(argc, argv);
    if (options.help) {
        std::puts(
            "Usage: updatedeck [--app-dir DIR]\n"
            "  --app-dir DIR  use DIR as the program folder (languages, settings, data)");
        return 0;
    }
    if (options.errorKind != AppOptions::Error::None) {
        std::fprintf(stderr, "%s\n", OptionErrorText(options).c_str());
        return 2;
    }
    AppContext context;
    CUpdateDeckApp app(argc, argv, InstanceLock::DefaultLockPath("UpdateDeck"));
    app.Run(context, options.appDir);
    return 0;
}
