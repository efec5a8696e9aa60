#include "InstalledLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "ProgramFiles.h"
#include "ProgramFolder.h"

namespace updatedeck {
namespace {

// The files an installation ships read-only; everything else in the program folder is written.
constexpr std::string_view kShippedNames[] = {
    kLanguagesFolderName, kLanguageIdsName, kSettingsName, "reset64.sh",
    "reset32.sh",         kSetupScriptName, "client.pem",  "cacerts.pem"};

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool HoldsShippedFiles(const std::string& folder) {
    return !folder.empty() && Exists(LanguageIdsFile(folder));
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// mkdir -p with the user's own permissions.
bool MakeFolders(const std::string& path) {
    // "/home/u/x" is made as "/home", "/home/u" and "/home/u/x". The search starts at 1 to pass
    // the leading slash, and the last round, with slash at npos, takes the whole path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // EEXIST is also reported for a plain file, so the end result must be checked to be a folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

StartEnvironment CurrentStartEnvironment() {
    return {ExecutableFolder(), Env("XDG_DATA_HOME"), Env("HOME")};
}

std::string ShippedFolder(const std::string& executableFolder) {
    const std::string shared = executableFolder + "/../share/updatedeck";
    char resolved[PATH_MAX];
    if (HoldsShippedFiles(shared) && realpath(shared.c_str(), resolved)) {
        return resolved;
    }
    return executableFolder;
}

std::string UserDataFolder(const StartEnvironment& environment) {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (environment.xdgDataHome.starts_with('/')) {
        return environment.xdgDataHome + "/UpdateDeck";
    }
    if (environment.home.starts_with('/')) {
        return environment.home + "/.local/share/UpdateDeck";
    }
    return {};
}

StartFolders ChooseStartFolders(const StartEnvironment& environment) {
    const std::string& exe = environment.executableFolder;
    const bool portable = HoldsShippedFiles(exe) && access(exe.c_str(), W_OK) == 0;
    const std::string shipped = ShippedFolder(exe);
    // With no shipped files in either place the executable's folder is used as if portable. If
    // that folder holds them but cannot be written, and there is no shared folder, it becomes the
    // shipped folder of an installed start.
    if (portable || !HoldsShippedFiles(shipped)) {
        return {exe, exe, false};
    }
    // The user folder may be empty here; PrepareUserDataFolder then returns false.
    return {UserDataFolder(environment), shipped, true};
}

bool PrepareUserDataFolder(const StartFolders& folders) {
    if (folders.programDir.empty() || !MakeFolders(folders.programDir)) {
        return false;
    }
    for (std::string_view name : kShippedNames) {
        const std::string target = folders.shippedDir + "/" + std::string(name);
        const std::string link = folders.programDir + "/" + std::string(name);
        struct stat info;
        if (lstat(link.c_str(), &info) != 0 && Exists(target)) {
            symlink(target.c_str(), link.c_str());
        }
    }
    return true;
}

}  // namespace updatedeck
