#pragma once

#include <string>

namespace updatedeck {

// Starts a shell script with no terminal output and does not wait for it. Returns false when
// the script does not exist or the shell could not be started; the script's own result is not
// looked at.
bool RunScriptDetached(const std::string& scriptPath);

}  // namespace updatedeck
