#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "PackageArchive.h"

namespace updatedeck {

// What an open file holds on the medium: its length and CRC-32 as zip computes it.
struct MediumSum {
    bool ok = false;
    int error = 0;  // the system's error number of a failed read
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// Reads the open file from its start to its end from the medium itself, not from the page cache,
// in blocks of a fixed size, so memory stays the same whatever the file's size. `progress`
// receives the bytes of each block as it is read.
MediumSum SumFromMedium(int fd, const std::function<void(std::uint64_t bytes)>& progress = {});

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
