#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "MountTable.h"

namespace updatedeck {

// Whether the card a run writes to is still there: its folder still a folder on the file system
// it was on when the run began and, when the mount table listed that folder as a mount point
// then, still listed there for the same device. A card pulled from its reader, or a mount
// detached while a run holds files on it, fails one of these even before a write fails.
class CardPresence {
  public:
    CardPresence(const std::string& cardRoot, std::string mountInfoPath);

    bool Present() const;

  private:
    std::optional<std::vector<MountEntry>> ReadTable() const;
    std::optional<std::string> DeviceAt(const std::vector<MountEntry>& table) const;

    std::string root_;
    std::string mountInfo_;
    bool seen_ = false;  // the folder was there when the watch began
    dev_t fileSystem_ = 0;
    std::optional<std::string> device_;  // the table's "major:minor" for the folder, if listed
};

}  // namespace updatedeck
