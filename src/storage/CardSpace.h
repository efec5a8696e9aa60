#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PackageListing.h"

namespace updatedeck {

// What unpacking a package onto the card takes: every file rounded up to whole clusters, one
// cluster for each folder (FAT and exFAT give a folder a cluster of its own) and one for the
// temporary folder the package unpacks into first.
std::uint64_t SpaceNeeded(const std::vector<ListedMember>& members, std::uint64_t cluster);

struct CardSpace {
    bool measured = false;  // false: the card's file system would not say
    std::uint64_t needed = 0;
    std::uint64_t free = 0;
    bool enough() const { return !measured || needed <= free; }
    // "needs 12 MiB, 3 MiB free", for the run's failure list.
    std::string Describe() const;
};

// The space the package needs on the card whose root folder is open as `rootFd`, and the space
// free there for this user.
CardSpace MeasureCardSpace(int rootFd, const std::vector<ListedMember>& members);

}  // namespace updatedeck
