#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PackageListing.h"

namespace updatedeck {

// What the card's file system can hold. FAT and exFAT (the file systems of SD cards) refuse
// some characters and a dot or space at the end of a name, and find names without regard to
// letter case, so two names differing only in case would land in one entry; FAT32 also has no
// file of 4 GiB or more.
struct CardNameRules {
    bool fatNames = false;       // the characters, the trailing dot or space, letter case
    bool fat32FileSize = false;  // files below 4 GiB
};

// The rules for a file system type of the mount table ("vfat", "exfat", "ext4", "fuseblk"...).
// A type known to hold any name gets none; FAT types, and a type not known (a FUSE driver says
// only "fuseblk"), get the FAT rules.
CardNameRules NameRulesFor(std::string_view fsType);

// A member the card cannot hold, and why.
struct RefusedName {
    std::string path;
    std::string reason;
};

// The first member of the package that breaks `rules`, in package order; nothing when all fit.
std::optional<RefusedName> FindRefusedName(const std::vector<ListedMember>& members,
                                           const CardNameRules& rules);

}  // namespace updatedeck
