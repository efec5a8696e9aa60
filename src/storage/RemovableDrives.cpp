#include "RemovableDrives.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "MountTable.h"
#include "app/AtomicFile.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// sdb1 -> sdb, mmcblk0p1 -> mmcblk0, nvme0n1p2 -> nvme0n1.
std::string StripPartitionSuffix(const std::string& name) {
    std::size_t end = name.size();
    while (end > 0 && IsDigit(name[end - 1])) {
        --end;
    }
    if (end == name.size() || end == 0) {
        return name;
    }
    if (end >= 2 && name[end - 1] == 'p' && IsDigit(name[end - 2])) {
        --end;
    }
    return name.substr(0, end);
}

// The disk of a block device name in sysfs, or nothing when sysfs has no such block device.
std::optional<std::string> DiskOf(const fs::path& blockRoot, const std::string& device) {
    std::error_code error;
    if (fs::is_directory(blockRoot / device, error)) {
        return device;  // a whole disk mounted without a partition table
    }
    const std::string disk = StripPartitionSuffix(device);
    if (disk != device && fs::is_directory(blockRoot / disk / device, error)) {
        return disk;
    }
    return std::nullopt;
}

bool SaysRemovable(const fs::path& diskFolder) {
    std::string flag;
    return ReadWholeFile((diskFolder / "removable").string(), flag) && TrimBlanks(flag) == "1";
}

// sysfs places a USB device under its host controller's bus, "usb1", "usb2", ...
bool HangsOnUsb(const fs::path& diskFolder) {
    std::error_code error;
    const fs::path real = fs::canonical(diskFolder, error);
    if (error) {
        return false;
    }
    for (const fs::path& part : real) {
        const std::string name = part.string();
        if (name.size() > 3 && name.starts_with("usb") &&
            std::all_of(name.begin() + 3, name.end(), IsDigit)) {
            return true;
        }
    }
    return false;
}

// Optical drives (SCSI peripheral type 5) and floppies also say "removable", but a scanner's
// card is never in one of them.
bool IsOpticalOrFloppy(const fs::path& blockRoot, const std::string& disk) {
    std::string type;
    const bool optical = ReadWholeFile((blockRoot / disk / "device" / "type").string(), type) &&
                         TrimBlanks(type) == "5";
    const bool floppy = disk.size() > 2 && disk.starts_with("fd") &&
                        std::all_of(disk.begin() + 2, disk.end(), IsDigit);
    return optical || floppy;
}

bool IsRemovableSource(const fs::path& blockRoot, const std::string& source) {
    if (!source.starts_with("/dev/")) {
        return false;  // network shares, pseudo and memory file systems
    }
    const std::string device = fs::path(source).filename().string();
    const auto disk = DiskOf(blockRoot, device);
    return disk && !IsOpticalOrFloppy(blockRoot, *disk) &&
           (SaysRemovable(blockRoot / *disk) || HangsOnUsb(blockRoot / *disk));
}

// The mount that is visible at each mount point: a later mount on the same point hides the
// earlier one.
std::vector<MountEntry> VisibleMounts(std::vector<MountEntry> entries) {
    std::map<std::string, MountEntry> byPoint;
    for (MountEntry& entry : entries) {
        byPoint[entry.mountPoint] = std::move(entry);
    }
    std::vector<MountEntry> visible;
    for (auto& [point, entry] : byPoint) {
        visible.push_back(std::move(entry));
    }
    return visible;  // sorted by mount point
}

}  // namespace

DriveListResult FindRemovableDrives(const std::string& mountInfoPath, const std::string& sysRoot) {
    DriveListResult result;
    std::string table;
    errno = 0;
    if (!ReadWholeFile(mountInfoPath, table)) {
        result.error = mountInfoPath + ": " + std::strerror(errno ? errno : ENOENT);
        return result;
    }
    result.ok = true;
    const fs::path blockRoot = fs::path(sysRoot) / "block";
    std::set<std::string> devicesSeen;
    for (const MountEntry& mount : VisibleMounts(ParseMountInfo(table))) {
        // A bind mount of a folder of the card is not the card's root; a second mount of the
        // same file system is the same card.
        if (mount.root != "/" || !IsRemovableSource(blockRoot, mount.source) ||
            !devicesSeen.insert(mount.deviceNumber).second) {
            continue;
        }
        result.drives.push_back(mount.mountPoint);
    }
    return result;
}

DriveListResult SystemDriveList::FindRemovableDrives() const {
    return updatedeck::FindRemovableDrives(roots_.mountInfo, roots_.sysRoot);
}

}  // namespace updatedeck
