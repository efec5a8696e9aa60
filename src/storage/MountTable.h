#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updatedeck {

// One line of a mountinfo table (proc(5)), with the octal escapes of its fields decoded.
struct MountEntry {
    std::string deviceNumber;  // "major:minor"
    std::string root;          // the folder of the file system mounted here
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// Lines that do not have the fields of a mount are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);
std::optional<MountEntry> ParseMountLine(std::string_view line);

// "\040" and the like back to the byte they stand for.
std::string DecodeMountField(std::string_view field);

}  // namespace updatedeck
