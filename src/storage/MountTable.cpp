/*
 * Finds the type of a mounted file system by matching a device number against the text of a
 * mountinfo table. The text is cut into lines and each line into fields, and fields are decoded
 * only after the cut, so an escaped space stays inside its field. Parsing works on text passed in;
 * FileSystemTypeOf alone reads the system's own table.
 */
#include "MountTable.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace updatedeck {
namespace {

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, end - start));
        pos = end;
    }
    return fields;
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

}  // namespace

std::string DecodeMountField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. Decoded bytes are not scanned again, so
        // "\134040" comes out as the text "\040".
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::optional<MountEntry> ParseMountLine(std::string_view line) {
    // id parent major:minor root mount-point options [optional fields...] - type source super
    const std::vector<std::string_view> fields = SplitFields(line);
    // In "29 1 8:1 / /mnt rw shared:5 - vfat /dev/sda1 rw" the "-" is field 7, counted from 0, the
    // type is field 8 and the source field 9.
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") {
        ++separator;
    }
    // This catches short lines too: separator is at least 6, so past this check fields 2 to 4
    // exist.
    if (separator + 2 >= fields.size()) {
        return std::nullopt;
    }
    return MountEntry{std::string(fields[2]), DecodeMountField(fields[3]),
                      DecodeMountField(fields[4]), DecodeMountField(fields[separator + 1]),
                      DecodeMountField(fields[separator + 2])};
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        if (auto entry = ParseMountLine(text.substr(pos, end - pos))) {
            entries.push_back(std::move(*entry));
        }
        pos = end + 1;
    }
    return entries;
}

std::string MountTypeOf(std::string_view mountInfo, unsigned major, unsigned minor) {
    const std::string device = std::to_string(major) + ":" + std::to_string(minor);
    std::string type;
    // The last line wins: a mount over another hides it.
    for (const MountEntry& entry : ParseMountInfo(mountInfo)) {
        if (entry.deviceNumber == device) {
            type = entry.fsType;
        }
    }
    return type;
}

std::string FileSystemTypeOf(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return {};
    }
    // A table that cannot be opened leaves the text empty, and the type then comes out empty too.
    std::ifstream table("/proc/self/mountinfo");
    std::ostringstream text;
    text << table.rdbuf();
    return MountTypeOf(text.str(), major(info.st_dev), minor(info.st_dev));
}

}  // namespace updatedeck
