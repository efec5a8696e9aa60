/*
 * Turns a folder into the FirmwarePackage that is announced to the device. ScanPackageFolder lists
 * the plain files, refuses too many or clashing names before any file is read, then lets AddFile
 * measure and digest each one and add it to the totals. The first problem ends the scan and leaves
 * the package partly filled, so it is to be used only when the status is Ok.
 */
#include "FirmwarePackage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "app/CMD5CHECK.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxFolderNameChars = 32;
constexpr std::size_t kMaxInfoNameChars = 64;
constexpr std::size_t kMaxFileNameChars = 260;

// The system's text for the error of the call that just failed.
std::string SystemErrorText() {
    return errno != 0 ? std::strerror(errno) : "read failed";
}

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        // Only a to z change. The bytes of multi-byte UTF-8 characters lie outside that range and
        // stay intact.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string TrimmedFolder(const std::string& folder) {
    std::string path = TrimBlanks(folder);
    // With a trailing slash the path's last component would be empty, and so would folderName.
    // "/a/b//" becomes "/a/b", while "/" alone is kept.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The characters of `text` after the first `count` characters.
std::string DropChars(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    // Counts characters, not bytes, so the cut cannot split a UTF-8 character. A text shorter than
    // `count` gives an empty result.
    for (std::size_t i = 0; i < count && pos < text.size(); ++i) {
        pos += Utf8CharLength(text, pos);
    }
    return text.substr(std::min(pos, text.size()));
}

std::vector<fs::directory_entry> PlainFiles(const std::string& folder, std::error_code& error) {
    std::vector<fs::directory_entry> files;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code kindError;
        // An entry whose kind cannot be determined is left out like a subfolder; it does not fail
        // the scan.
        if (entry.is_regular_file(kindError)) {
            files.push_back(entry);
        }
    }
    // Directory order is unspecified. Sorting makes the order of sending, the choice of the last
    // info file and the reported clash the same on every run.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    return files;
}

// The first two files the device would be told about under the same name, in listing order.
PackageScanResult FindCaseClash(const std::vector<fs::directory_entry>& entries) {
    std::map<std::string, std::string> byAnnouncedName;
    for (const auto& entry : entries) {
        const std::string listed = entry.path().filename().string();
        // emplace leaves an existing entry alone, so on a clash `at` still holds the earlier name:
        // "A.bin" is stored under "A.BIN", and "a.bin" then finds it there.
        const auto [at, added] = byAnnouncedName.emplace(UpperAscii(listed), listed);
        if (!added) {
            return {PackageScan::NamesDifferInCase,
                    at->second + " and " + listed +
                        " differ only in letter case; the device would keep one",
                    at->second, listed};
        }
    }
    return {};
}

uint64_t RoundUp(uint64_t size) {
    const uint64_t unit = FirmwarePackage::kRoundingUnit;
    // Whole-number division rounds up: 1 byte takes 131072, 131073 bytes take 262144, and an empty
    // file takes 0.
    return (size + unit - 1) / unit * unit;
}

// Adds one listed file: its name in capitals, size and digest; notes when it is the info file.
PackageScanResult AddFile(const fs::directory_entry& entry, FirmwarePackage& package,
                          bool& infoFound) {
    PackageFile file;
    file.listedName = entry.path().filename().string();
    // The test looks at the name as listed, so "info.txt" does not count, while "INFO1.TXT" does
    // and gives the info name "1.TXT".
    if (file.listedName.starts_with("IN")) {
        package.infoFileName = Utf8Truncate(DropChars(file.listedName, 4), kMaxInfoNameChars);
        infoFound = true;
    }
    file.name = Utf8Truncate(UpperAscii(file.listedName), kMaxFileNameChars);
    std::error_code error;
    file.size = entry.file_size(error);
    if (error) {
        return {PackageScan::Unreadable, "cannot read " + file.listedName + ": " + error.message()};
    }
    char digest[CMD5CHECK::kDigestTextSize] = {};
    // Cleared first so that a failure without a system error is not explained by an older one.
    errno = 0;
    if (!CMD5CHECK::MD5File(package.FilePath(file), digest)) {
        return {PackageScan::Unreadable,
                "cannot read " + file.listedName + ": " + SystemErrorText()};
    }
    file.digest = digest;
    package.totalSize += file.size;
    package.roundedTotal += RoundUp(file.size);
    package.files.push_back(std::move(file));
    return {};
}

}  // namespace

PackageScanResult ScanPackageFolder(const std::string& folder, FirmwarePackage& package) {
    package = FirmwarePackage{};
    package.folderPath = TrimmedFolder(folder);
    const fs::path path(package.folderPath);
    package.folderName = Utf8Truncate(path.filename().string(), kMaxFolderNameChars);
    package.parentName = Utf8Truncate(path.parent_path().filename().string(), kMaxFolderNameChars);

    std::error_code listError;
    const auto entries = PlainFiles(package.folderPath, listError);
    if (listError) {
        return {PackageScan::Unreadable, "cannot list the folder: " + listError.message()};
    }
    if (entries.size() > FirmwarePackage::kMaxFiles) {
        return {PackageScan::TooManyFiles, std::to_string(entries.size()) + " files, at most " +
                                               std::to_string(FirmwarePackage::kMaxFiles) +
                                               " are taken"};
    }
    if (PackageScanResult clash = FindCaseClash(entries); clash.status != PackageScan::Ok) {
        return clash;
    }
    bool infoFound = false;
    for (const auto& entry : entries) {
        PackageScanResult added = AddFile(entry, package, infoFound);
        if (added.status != PackageScan::Ok) {
            return added;
        }
    }
    if (!infoFound) {
        return {PackageScan::NoInfoFile, "no file whose name begins with IN (the info file)"};
    }
    return {};
}

}  // namespace updatedeck
