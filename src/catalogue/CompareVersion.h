#pragma once

#include <string_view>

namespace updatedeck {

// Whether version text `a` ("V11.20") is newer than `b`: the major number is read between the
// leading letter and the point, the minor number after the point; a part that is not a number
// reads as 0.
bool CompareVersion(std::string_view a, std::string_view b);

}  // namespace updatedeck
