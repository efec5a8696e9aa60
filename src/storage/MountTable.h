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

// The file system type ("vfat", "exfat", "fuseblk"...) of the mount whose device number is
// `major`:`minor` in a mountinfo table; empty when no line has it.
std::string MountTypeOf(std::string_view mountInfo, unsigned major, unsigned minor);

// The same for the file system that holds the open folder `fd`, from this process's mount
// table; empty when it cannot be told.
std::string FileSystemTypeOf(int fd);

}  // namespace updatedeck
