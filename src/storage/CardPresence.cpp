#include "CardPresence.h"

#include <sys/stat.h>

#include <cstdlib>

#include "app/AtomicFile.h"

namespace updatedeck {
namespace {

// The mount table names mount points by their real paths.
std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return path;
    }
    std::string resolved(real);
    std::free(real);
    return resolved;
}

}  // namespace

CardPresence::CardPresence(const std::string& cardRoot, std::string mountInfoPath)
    : root_(RealPath(cardRoot)), mountInfo_(std::move(mountInfoPath)) {
    struct stat info;
    seen_ = stat(root_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (seen_) {
        fileSystem_ = info.st_dev;
        if (const auto table = ReadTable()) {
            device_ = DeviceAt(*table);
        }
    }
}

bool CardPresence::Present() const {
    struct stat info;
    if (!seen_ || stat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_dev != fileSystem_) {
        return false;
    }
    if (!device_) {
        return true;
    }
    // A table that cannot be read now says nothing about the card.
    const std::optional<std::vector<MountEntry>> table = ReadTable();
    return !table || DeviceAt(*table) == device_;
}

std::optional<std::vector<MountEntry>> CardPresence::ReadTable() const {
    std::string text;
    if (mountInfo_.empty() || !ReadWholeFile(mountInfo_, text)) {
        return std::nullopt;
    }
    return ParseMountInfo(text);
}

// A later line for the same mount point covers the earlier ones.
std::optional<std::string> CardPresence::DeviceAt(const std::vector<MountEntry>& table) const {
    std::optional<std::string> device;
    for (const MountEntry& entry : table) {
        if (entry.mountPoint == root_) {
            device = entry.deviceNumber;
        }
    }
    return device;
}

}  // namespace updatedeck
