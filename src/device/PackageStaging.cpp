/*
 * Gathers firmware files in the staging folder and, when no scanner is connected but a card drive
 * is set, moves them on to the card. The source is the marked download folder with a scanner and
 * the firmware folder without one. A move is a copy followed by a delete, and a file that fails
 * does not stop the others. Both moves add to the same result.
 */
#include "PackageStaging.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/SessionState.h"
#include "storage/StorageLayout.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;

// Read-only files can block overwriting and, on Windows, deletion; an error here is ignored
// because the copy or removal that follows meets the same obstacle.
void MakeWritable(const fs::path& path) {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
}

// The first folder (in name order) directly in `downloadDir` whose name contains the marker.
std::string FindPackageFolder(const std::string& downloadDir) {
    std::vector<fs::path> matches;
    std::error_code error;
    // The error code overload makes a missing folder an empty loop instead of an exception, which
    // leads to the empty result below.
    for (const auto& entry : fs::directory_iterator(downloadDir, error)) {
        std::error_code kindError;
        if (entry.is_directory(kindError) &&
            entry.path().filename().string().find(kFirmwarePackageMark) != std::string::npos) {
            matches.push_back(entry.path());
        }
    }
    if (matches.empty()) {
        return {};
    }
    // Directory iteration has no specified order, so taking the smallest name keeps the choice the
    // same from run to run.
    return std::min_element(
               matches.begin(), matches.end(),
               [](const auto& a, const auto& b) { return a.filename() < b.filename(); })
        ->string();
}

void RemoveTree(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        MakeWritable(entry.path());
    }
    MakeWritable(folder);
    fs::remove_all(folder, error);
}

}  // namespace

UpgradeFolders UpgradeFolders::InAppDir(const std::string& appDir) {
    return {DownloadFolder(appDir), StagingFolder(appDir), DownloadFirmwareFolder(appDir)};
}

void MoveFolderFiles(const std::string& from, const std::string& to, StageResult& result) {
    std::error_code error;
    // The paths are collected first because the second loop deletes files from this folder, and
    // changing a directory during iteration has unspecified effects.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(from, error)) {
        std::error_code kindError;
        if (entry.is_regular_file(kindError)) {
            files.push_back(entry.path());
        }
    }
    for (const fs::path& file : files) {
        const fs::path target = fs::path(to) / file.filename();
        MakeWritable(file);
        if (fs::exists(target, error)) {
            MakeWritable(target);
        }
        std::error_code copyError;
        fs::copy_file(file, target, fs::copy_options::overwrite_existing, copyError);
        if (copyError) {
            ++result.failed;
            if (result.firstFailure.empty()) {
                result.firstFailure = file.string() + ": " + copyError.message();
            }
            continue;
        }
        // Reached only after a complete copy; the file counts as moved even if this delete fails.
        fs::remove(file, error);
        ++result.moved;
    }
}

StageResult StagePackage(const SessionState& session, const UpgradeFolders& folders) {
    StageResult result;
    const bool connected = session.deviceConnected;
    result.sourceFolder = connected ? FindPackageFolder(folders.downloadDir) : folders.firmwareDir;
    std::error_code error;
    if (!result.sourceFolder.empty() && fs::is_directory(result.sourceFolder, error)) {
        // An error is not checked here: without the folder each copy fails and is counted, which
        // keeps the source folder.
        fs::create_directories(folders.stagingDir, error);
        MoveFolderFiles(result.sourceFolder, folders.stagingDir, result);
        // A file that could not be moved would be lost with its folder; keep the folder then,
        // so the next run moves it.
        if (result.failed == 0) {
            RemoveTree(result.sourceFolder);
        }
    }
    // Without a card there is no drive root to move to; "/" must never be taken for one.
    if (!connected && !session.cardDrive.empty()) {
        // Runs even when no source folder was found, so files an earlier run left in staging still
        // reach the card. Three files that pass through both moves add 6 to moved.
        MoveFolderFiles(folders.stagingDir, session.cardDrive, result);
    }
    return result;
}

}  // namespace updatedeck
