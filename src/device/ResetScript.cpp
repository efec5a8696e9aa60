/*
 * Picks the reset script by the machine name the running kernel reports, and wraps its launch in a
 * callable. A failed uname, like a name not in the list, leads to the 32-bit script.
 */
#include "ResetScript.h"

#include <sys/utsname.h>

#include <string_view>

#include "app/ScriptLauncher.h"

namespace updatedeck {
namespace {

bool Is64BitMachine() {
    utsname name{};
    if (uname(&name) != 0) {
        return false;
    }
    const std::string_view machine = name.machine;
    return machine == "x86_64" || machine == "aarch64" || machine == "ia64" ||
           machine == "ppc64le" || machine == "riscv64" || machine == "s390x";
}

}  // namespace

std::string ResetScriptPath(const std::string& appDir) {
    return appDir + (Is64BitMachine() ? "/reset64.sh" : "/reset32.sh");
}

std::function<void()> ResetScriptRunner(const std::string& appDir) {
    // The path is worked out now and held by value, so the callable does not depend on appDir
    // staying alive.
    return [path = ResetScriptPath(appDir)] { RunScriptDetached(path); };
}

}  // namespace updatedeck
