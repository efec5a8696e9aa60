/*
 * Adds up what a package's listed members take in whole clusters and sets that against the room
 * the file system reports. One fstatvfs call on the open root supplies both the cluster size and
 * the free figure, and SpaceNeeded then works from the listing alone. If that call fails,
 * `measured` stays false, which enough() takes as a yes.
 */
#include "CardSpace.h"

#include <sys/statvfs.h>

#include <set>

namespace updatedeck {
namespace {

std::uint64_t RoundUp(std::uint64_t bytes, std::uint64_t cluster) {
    // With a cluster of 4096, 1 byte gives 4096 and 4096 stays 4096. A cluster of 0 would divide
    // by zero, so SpaceNeeded replaces it beforehand.
    return (bytes + cluster - 1) / cluster * cluster;
}

std::string Bytes(std::uint64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::uint64_t SpaceNeeded(const std::vector<ListedMember>& members, std::uint64_t cluster) {
    cluster = cluster == 0 ? 1 : cluster;
    std::set<std::string> folders;
    std::uint64_t needed = cluster;  // the temporary folder
    for (const ListedMember& member : members) {
        if (member.folder) {
            folders.insert(member.path);
        } else {
            needed += RoundUp(member.size, cluster);
        }
        // Parents count even without an entry of their own: "a/b/c.bin" adds "a" and "a/b", and
        // the set charges a shared folder once.
        for (std::size_t slash = member.path.find('/'); slash != std::string::npos;
             slash = member.path.find('/', slash + 1)) {
            folders.insert(member.path.substr(0, slash));
        }
    }
    return needed + folders.size() * cluster;
}

std::string CardSpace::Describe() const {
    return "needs " + Bytes(needed) + ", " + Bytes(free) + " free";
}

CardSpace MeasureCardSpace(int rootFd, const std::vector<ListedMember>& members) {
    CardSpace space;
    struct statvfs info;
    if (fstatvfs(rootFd, &info) != 0) {
        return space;
    }
    // f_bavail is counted in f_frsize units, so the same figure has to multiply it below.
    const std::uint64_t cluster = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    space.measured = true;
    space.needed = SpaceNeeded(members, cluster);
    space.free = static_cast<std::uint64_t>(info.f_bavail) * cluster;
    return space;
}

}  // namespace updatedeck
