#pragma once

#include <string>

namespace updatedeck {

// The folder of the running executable, without a trailing slash; empty when it cannot be found.
std::string ExecutableFolder();

}  // namespace updatedeck
