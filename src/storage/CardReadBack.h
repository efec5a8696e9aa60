#pragma once

#include <string>
#include <vector>

#include "FileHelpers.h"
#include "PackageArchive.h"

namespace updatedeck {

// Reads every file of `files` (paths relative to `folder`) back from the medium itself, not
// from the page cache, and compares its size and CRC-32 with what the package holds. A failing
// or counterfeit card that accepts writes and drops them is caught here, with each file it
// lost, instead of by a scanner that fails in the workshop. The files must have been flushed
// to the card: pages not yet written cannot be dropped, and would be read from memory.
FileOpResult ReadBackFiles(const std::string& folder, const std::vector<PackedFile>& files);

// The files of a package unpacked under `prefix` ("TQ_CORE/"), with the prefix taken off: where
// they land once the unpacked tree is merged into another folder.
std::vector<PackedFile> FilesBelow(const std::vector<PackedFile>& files, const std::string& prefix);
// The files that are not under `prefix`, as they are.
std::vector<PackedFile> FilesOutside(const std::vector<PackedFile>& files,
                                     const std::string& prefix);

}  // namespace updatedeck
