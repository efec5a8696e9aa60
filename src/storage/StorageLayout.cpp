/*
 * Works out where the program's folders and files lie, below the application folder, the user's
 * cache folder or a card, and creates the working folders. Many of the paths are plain joins, but
 * those that go through ChildPathNoCase read the disk, so their result depends on which spelling
 * exists at the time of the call. Nothing is remembered between calls. Creating a folder reports a
 * Failure, which the Ensure functions turn into a FileResult with text.
 */
#include "StorageLayout.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/Utf8.h"

namespace updatedeck {
namespace {

// Adds a slash only where the folder lacks one, so a root of "/" gives "/name". An empty middle
// part vanishes for the same reason: "a" joined with "" is "a/", and "V1" then makes "a/V1".
std::string Join(const std::string& folder, std::string_view name) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + std::string(name);
    }
    return folder + "/" + std::string(name);
}

}  // namespace

std::string DownloadFolder(const std::string& appDir) {
    return Join(appDir, kDownloadFolderName);
}

std::string PackageStoreFolder(const std::string& appDir, bool installed,
                               const std::string& xdgCacheHome, const std::string& home) {
    // A relative $XDG_CACHE_HOME is invalid and ignored, as the base directory rules say.
    if (installed && xdgCacheHome.starts_with('/')) {
        return Join(xdgCacheHome, kCacheStoreFolderName);
    }
    // An unset or empty variable fails the test for a leading slash too, so the choice falls
    // through from the cache variable to the home folder and at last to the download folder.
    if (installed && home.starts_with('/')) {
        return Join(Join(home, ".cache"), kCacheStoreFolderName);
    }
    return Join(DownloadFolder(appDir), kPortableStoreFolderName);
}

std::string StagingFolder(const std::string& appDir) {
    return Join(appDir, kStagingFolderName);
}

std::string VersionFile(const std::string& appDir) {
    return Join(appDir, kVersionFileName);
}

std::string DownloadLogFile(const std::string& appDir) {
    return Join(appDir, kDownloadLogFileName);
}

std::string InstallHistoryFile(const std::string& appDir) {
    return Join(appDir, kInstallHistoryFileName);
}

std::string DownloadUnpackFolder(const std::string& appDir) {
    return Join(DownloadFolder(appDir), kUnpackFolderName);
}

std::string DownloadPackageFolder(const std::string& appDir, const std::string& packageName,
                                  const std::string& version) {
    // Only the vehicles folder is looked up without regard to case; package name and version are
    // joined exactly as given.
    const std::string vehicles = ChildPathNoCase(DownloadUnpackFolder(appDir), kVehiclesFolderName);
    return Join(Join(vehicles, packageName), version);
}

std::string DownloadFirmwareFolder(const std::string& appDir) {
    return ChildPathNoCase(ChildPathNoCase(DownloadFolder(appDir), kCardSoftwareFolderName),
                           kFirmwareFolderName);
}

// An id without a case of its own gets the English file, so the result is never empty. The views
// point at string literals and stay valid for the whole run.
std::string_view LanguageCacheFileName(int lanId) {
    switch (lanId) {
        case 1:
            return "German.ini";
        case 3:
            return "Russian.ini";
        case 4:
            return "French.ini";
        case 5:
            return "Spanish.ini";
        case 6:
            return "Portuguese.ini";
        case 9:
            return "Dutch.ini";
        case 1002:
            return "Chinese.ini";
        case 1003:
            return "Italian.ini";
        default:
            return "English.ini";
    }
}

std::string LanguageCacheFile(const std::string& appDir, int lanId) {
    return Join(DownloadFolder(appDir), LanguageCacheFileName(lanId));
}

std::string CardSoftwareFolder(const std::string& cardDrive) {
    return ChildPathNoCase(cardDrive, kCardSoftwareFolderName);
}

std::string CardUnpackFolder(const std::string& cardDrive) {
    return ChildPathNoCase(cardDrive, kUnpackFolderName);
}

// Returns the path of an existing child whose name matches apart from letter case, or the name as
// given when nothing matches or the folder cannot be opened. Callers can therefore use the result
// for a child yet to be created.
std::string ChildPathNoCase(const std::string& folder, std::string_view name) {
    std::string found(name);
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return Join(folder, found);
    }
    bool exact = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName == name) {
            exact = true;
            break;
        }
        // Of several spellings (possible off FAT), take the same one every time.
        if (EqualsNoCase(entryName, name) && (found == name || entryName < found)) {
            found = entryName;
        }
    }
    closedir(dir);
    return Join(folder, exact ? std::string(name) : found);
}

std::optional<Failure> MakeFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0777) == 0) {
        return std::nullopt;
    }
    // Saved at once, because the stat call below may change errno.
    const int error = errno;
    struct stat info;
    // An existing folder counts as success, as does a link to one, since stat follows links.
    // Anything else in its place is reported as "not a directory" rather than "exists". Parents
    // are not created, so a missing one is a failure.
    if (error == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return Failure{folder, std::strerror(error == EEXIST ? ENOTDIR : error)};
}

FileResult EnsureFolder(const std::string& folder) {
    const std::optional<Failure> failure = MakeFolder(folder);
    return failure ? FileResult{false, failure->Text()} : FileResult{true, {}};
}

std::optional<Failure> MakeWorkingFolders(const std::string& appDir) {
    // Both folders are attempted even if the first fails; when both fail, the download folder's
    // failure is the one returned.
    std::optional<Failure> download = MakeFolder(DownloadFolder(appDir));
    std::optional<Failure> staging = MakeFolder(StagingFolder(appDir));
    return download ? download : staging;
}

FileResult EnsureWorkingFolders(const std::string& appDir) {
    const std::optional<Failure> failure = MakeWorkingFolders(appDir);
    return failure ? FileResult{false, failure->Text()} : FileResult{true, {}};
}

}  // namespace updatedeck
