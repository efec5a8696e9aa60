#pragma once

#include <functional>
#include <string>

namespace updatedeck {

// The script that makes a stuck serial driver usable again: reset64.sh on 64-bit machines,
// reset32.sh otherwise, beside the program.
std::string ResetScriptPath(const std::string& appDir);

// Starts that script hidden and without waiting for it; what CComComm runs on a reset.
std::function<void()> ResetScriptRunner(const std::string& appDir);

}  // namespace updatedeck
