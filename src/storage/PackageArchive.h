#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"

namespace updatedeck {

// A file a package put down, relative to the folder it was unpacked into ("TQ_CORE/a.bin"),
// with what the card must hold for it afterwards.
struct PackedFile {
    std::string path;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;  // CRC-32 of the bytes, as zip computes it
};

struct UnpackResult {
    bool ok = false;
    std::string error;        // why the package was refused or could not be unpacked
    bool noSpace = false;     // it could not be unpacked because the target ran full
    bool mediumGone = false;  // or because the target went away (IsMediumGoneError)
    // The package itself breaks the rules (a name or kind of member refused, a member without
    // a size or expanding far beyond its packed size): fetched again, it is refused again.
    bool refused = false;
    std::vector<PackedFile> files;  // every file written, by path
};

// Bytes of the package read so far, and the package's size.
using UnpackProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Unpacks the zip package into `target`, which must exist. Member names flagged UTF-8 are read
// as UTF-8, the others in `codePage` (an iconv name; zip files made on Chinese systems carry
// GBK names). Only plain files and folders with names inside the target are accepted: an
// absolute name, a "..", a link, a device or another special member refuses the whole package.
// Everything is unpacked into a temporary folder inside `target` first and moved into place
// only when the whole package read back sound, so a damaged, truncated or refused package
// leaves `target` as it was. A member whose data runs past the size it declares refuses the
// package as damaged.
UnpackResult ExtractPackage(const std::string& package, const std::string& target,
                            const std::string& codePage, const UnpackProgress& progress = {});

// The first step of ExtractPackage alone: unpacks into a new temporary folder inside `target`,
// whose path goes to `temp`, and leaves it there for the caller to move from and remove. On
// failure nothing is left and `temp` is empty.
UnpackResult UnpackToTemporary(const std::string& package, const std::string& target,
                               const std::string& codePage, std::string& temp,
                               const UnpackProgress& progress = {});

// Deletes the temporary folders that extractions into `target` left behind when their process
// ended before they did (ExtractPackage removes its own on every path it returns by).
FileOpResult DeleteUnpackLeftovers(const std::string& target);

}  // namespace updatedeck
