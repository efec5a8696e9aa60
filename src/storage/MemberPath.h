#pragma once

#include <optional>
#include <string>

namespace updatedeck {

// A package member's name as a path below the folder it unpacks into, or nothing when it would
// leave that folder (absolute, a drive letter, a ".."). Zip files made on Windows may separate
// folders with backslashes; they count as separators, so that "..\x" is caught too.
std::optional<std::string> SafeRelativePath(std::string name);

}  // namespace updatedeck
