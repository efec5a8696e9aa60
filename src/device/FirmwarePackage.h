#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updatedeck {

struct PackageFile {
    std::string listedName;  // as the folder lists it, for opening
    std::string name;        // in capital letters, as announced to the device
    std::uint64_t size = 0;
    std::string digest;  // MD5 digest text of the whole file
};

// A package folder as the device is told about it. Names are wide text (UTF-8 in memory).
struct FirmwarePackage {
    static constexpr std::size_t kMaxFiles = 128;
    static constexpr std::uint64_t kRoundingUnit = 128 * 1024;

    std::string folderPath;    // without a trailing slash
    std::string folderName;    // last component, at most 32 characters
    std::string parentName;    // the component before it, at most 32 characters
    std::string infoFileName;  // the info file's listed name without its first four characters
    std::vector<PackageFile> files;
    std::uint64_t totalSize = 0;
    std::uint64_t roundedTotal = 0;  // each size rounded up to 128 KiB

    std::string FilePath(const PackageFile& file) const {
        return folderPath + "/" + file.listedName;
    }
};

enum class PackageScan { Ok, NoInfoFile, TooManyFiles, Unreadable, NamesDifferInCase };

struct PackageScanResult {
    PackageScan status = PackageScan::Ok;
    // Why the scan failed, in English for traces and the command line ("cannot read A.BIN: ...").
    std::string problem;
    // NamesDifferInCase: the two listed names that the device would take for one.
    std::string firstClashing{};
    std::string secondClashing{};
};

// Lists the plain files directly in `folder` (in name order, subfolders ignored), finds the info
// file (a name beginning with the capital letters "IN"; the last one wins) and digests every
// file. Two files announced under one name (they differ only in letter case) refuse the package:
// the second would overwrite the first on the device. Nothing is sent anywhere.
PackageScanResult ScanPackageFolder(const std::string& folder, FirmwarePackage& package);

}  // namespace updatedeck
