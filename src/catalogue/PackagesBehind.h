#pragma once

#include <string>
#include <vector>

#include "InstalledColumn.h"
#include "RecordedList.h"

namespace updatedeck {

// A package whose latest version is newer than the one the target holds.
struct PackageBehind {
    std::string name;
    std::string installed;
    std::string latest;
};

// The rows of `list` behind what the install history says the target holds. Only what the
// history knows counts: "Version.ini" says what this PC last installed anywhere, not what the
// target holds.
std::vector<PackageBehind> PackagesBehind(const RecordedList& list, const InstalledColumn& column);

}  // namespace updatedeck
