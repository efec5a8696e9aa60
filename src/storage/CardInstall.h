#pragma once

#include <string>
#include <vector>

#include "FileHelpers.h"
#include "PackageArchive.h"

namespace updatedeck {

// Merges a diagnostic package unpacked on the card ("TQ_CORE" in the card's root) into the
// scanner's software folder ("HB2"), folder by folder, replacing files of the same name; reads
// every file of the package back from the card; then removes the unpacked tree. Nothing in
// "HB2" that the package does not hold is touched.
struct CardInstallResult {
    FileOpResult copied;    // entries the merge could not handle
    FileOpResult readBack;  // files the card does not hold as the package does
    FileOpResult removed;   // what was left of the unpacked tree
    bool ok() const { return copied.ok() && readBack.ok(); }
};
CardInstallResult MergeIntoCardSoftware(const std::string& cardDrive,
                                        const std::vector<PackedFile>& unpacked);

// Reads back the files a package unpacked straight into the card's root (the public package).
FileOpResult ReadBackCardRoot(const std::string& cardDrive,
                              const std::vector<PackedFile>& unpacked);

}  // namespace updatedeck
