#pragma once

#include <string>
#include <vector>

namespace updatedeck {

// The login names an account for serial number S may get, in the order they are tried: "Qinu"
// followed by S, then that base followed by one capital letter A to Z, then by two capital
// letters AA, AB, ..., ZZ (first letter outer). 703 names.
std::vector<std::string> AccountNameCandidates(const std::string& serial);

}  // namespace updatedeck
