/*
 * Resolves the link /proc/self/exe and cuts off the last path component; a program directly under
 * the root gives "/", the one result ending in a slash.
 */
#include "ProgramFolder.h"

#include <unistd.h>

#include <climits>

namespace updatedeck {

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    const std::string exe(path, static_cast<std::size_t>(length));
    const std::size_t slash = exe.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
}

}  // namespace updatedeck
