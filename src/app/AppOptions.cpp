/*
 * Turns the command line into an AppOptions and settles which folder the program works in. The
 * argument loop runs first and the folder is settled after it, so a repeated --app-dir counts only
 * with its last value. Failures come back in errorKind and error for the caller to report.
 */
#include "AppOptions.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "InstalledLayout.h"

namespace updatedeck {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string AbsolutePath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

AppOptions ParseAppOptions(int argc, const char* const argv[]) {
    AppOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--app-dir") {
            // A missing value ends parsing here, before a folder is checked or chosen.
            if (i + 1 >= argc) {
                options.errorKind = AppOptions::Error::MissingValue;
                options.error = std::string(arg);
                return options;
            }
            // The next word is taken whatever it looks like: in "--app-dir --help" the folder is
            // "--help".
            options.appDir = argv[++i];
        } else if (arg.starts_with("--app-dir=")) {
            // Ten is the length of "--app-dir="; nothing after it counts as no folder given.
            options.appDir = std::string(arg.substr(10));
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            options.rest.emplace_back(arg);
        }
    }
    if (options.appDir.empty()) {
        const StartFolders folders = ChooseStartFolders(CurrentStartEnvironment());
        options.appDir = folders.programDir;
        if (folders.installed && !PrepareUserDataFolder(folders)) {
            options.errorKind = AppOptions::Error::AppDirNotFound;
            options.error =
                folders.programDir.empty() ? "$XDG_DATA_HOME/UpdateDeck" : folders.programDir;
        }
    } else if (!IsFolder(options.appDir)) {
        options.errorKind = AppOptions::Error::AppDirNotFound;
        options.error = options.appDir;
    } else {
        // An absolute path stays valid if the working directory changes later.
        options.appDir = AbsolutePath(options.appDir);
    }
    return options;
}

}  // namespace updatedeck
