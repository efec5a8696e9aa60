#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PackageArchive.h"

namespace updatedeck {

// Of the files an unpacking just wrote, those of a vehicle package's leaf folder, by their paths
// as written ("TQ_CORE/VEHICLES/Audi/V07.10/AUDI.BIN"). The leaf is the version folder
// TQ_CORE/VEHICLES/<packageName>/<version>, each part matched without regard to letter case
// (packages are made on systems that do not keep it; an empty part is left out, as a path joined
// from it would); while files of the package lie in subfolders there, the first subfolder by
// name is entered. Only the files given count: whatever else lies in those folders is not this
// package's.
std::vector<std::string> PackageLeafFiles(const std::vector<PackedFile>& written,
                                          std::string_view packageName, std::string_view version);

}  // namespace updatedeck
