#pragma once

#include <string_view>

namespace updatedeck {

// File name matching in the manner of the platform the card comes from: "*" stands for any
// run of characters, "?" for one, letters match without regard to case, and "*.*" matches
// every name, also one without a dot.
bool WildcardMatch(std::string_view name, std::string_view pattern);

}  // namespace updatedeck
