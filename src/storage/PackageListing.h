#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updatedeck {

// A member of a package as its central directory declares it, before anything is unpacked.
struct ListedMember {
    std::string path;  // below the folder it unpacks into, "/"-separated, as UTF-8
    bool folder = false;
    std::uint64_t size = 0;  // the declared unpacked size
};

struct PackageListing {
    bool ok = false;
    std::string error;
    std::vector<ListedMember> members;
};

// Reads the members of the zip package from its central directory, decoding names as
// ExtractPackage does (UTF-8 when flagged, else `codePage`). A member that ExtractPackage would
// refuse for its name or kind, or a file without a declared size, makes the listing fail.
PackageListing ListPackage(const std::string& package, const std::string& codePage);

}  // namespace updatedeck
