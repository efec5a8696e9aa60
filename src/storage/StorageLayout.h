#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/AtomicFile.h"
#include "app/Failure.h"

namespace updatedeck {

// Where the download keeps its files, in the program folder and on the scanner's card. Every
// part of the program that touches these places builds its paths here.

// Program folder.
inline constexpr std::string_view kDownloadFolderName = "DownLoadSoft";
inline constexpr std::string_view kStagingFolderName = "UpradeDataFile";
inline constexpr std::string_view kVersionFileName = "Version.ini";
inline constexpr std::string_view kDownloadLogFileName = "LogDownload.ini";
inline constexpr std::string_view kInstallHistoryFileName = "InstallHistory.jsonl";
// The kept packages: in a portable program folder beside the downloads, else in the user's
// cache folder.
inline constexpr std::string_view kPortableStoreFolderName = "store";
inline constexpr std::string_view kCacheStoreFolderName = "UpdateDeck/packages";

// Card, and the trees a package unpacks into.
inline constexpr std::string_view kCardSoftwareFolderName = "HB2";
inline constexpr std::string_view kIdentityFileName = "QUENTARO.ini";
inline constexpr std::string_view kUnpackFolderName = "TQ_CORE";
inline constexpr std::string_view kVehiclesFolderName = "VEHICLES";
inline constexpr std::string_view kFirmwareFolderName = "FIRMWARE";
// Part of the name of the download folder's firmware package folder.
inline constexpr std::string_view kFirmwarePackageMark = "UpradePackage";

std::string DownloadFolder(const std::string& appDir);
std::string StagingFolder(const std::string& appDir);
std::string VersionFile(const std::string& appDir);
std::string DownloadLogFile(const std::string& appDir);
std::string InstallHistoryFile(const std::string& appDir);
// An installed program keeps packages in $XDG_CACHE_HOME (else $HOME/.cache); a portable one,
// or one without either, in its download folder.
std::string PackageStoreFolder(const std::string& appDir, bool installed,
                               const std::string& xdgCacheHome, const std::string& home);
// The unpacked tree of a package in the download folder.
std::string DownloadUnpackFolder(const std::string& appDir);
// A vehicle package's version folder in the download folder's unpacked tree
// (TQ_CORE/VEHICLES/<package>/<version>).
std::string DownloadPackageFolder(const std::string& appDir, const std::string& packageName,
                                  const std::string& version);
// The firmware files of an unpacked public package in the download folder (HB2/FIRMWARE).
std::string DownloadFirmwareFolder(const std::string& appDir);

// The language cache file of a download language id; ids without a file of their own share
// the English one.
std::string_view LanguageCacheFileName(int lanId);
std::string LanguageCacheFile(const std::string& appDir, int lanId);

// Card paths start at the mount point held in `cardDrive`. The card is usually FAT, whose
// names the scanner may have written in any letter case, so an existing entry is found
// whatever its case; a missing one is named as above.
std::string CardSoftwareFolder(const std::string& cardDrive);
std::string CardUnpackFolder(const std::string& cardDrive);

// `folder` + "/" + the name of its entry that equals `name` without regard to letter case, or
// `name` itself when there is none.
std::string ChildPathNoCase(const std::string& folder, std::string_view name);

// Creates the download and the staging folder when missing.
FileResult EnsureWorkingFolders(const std::string& appDir);
// The same, naming the folder that could not be made and the system's reason; none when both
// are there.
std::optional<Failure> MakeWorkingFolders(const std::string& appDir);
// Creates the folder when missing (not its parents).
FileResult EnsureFolder(const std::string& folder);
std::optional<Failure> MakeFolder(const std::string& folder);

}  // namespace updatedeck
