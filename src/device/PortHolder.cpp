/*
 * Finds who has a port open by walking the numbered process folders in ascending order and reading
 * the links in each one's fd folder. The first process with a link to the port is reported and the
 * scan ends there. Whatever cannot be read counts as empty, so the scan goes on past it.
 */
#include "PortHolder.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace updatedeck {
namespace {

std::vector<std::string> Entries(const std::string& folder, bool digitsOnly) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    // A process can end between being listed and being looked into; its folder then simply yields
    // no entries.
    if (!dir) {
        return names;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        const bool digits = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
        if (digits || (!digitsOnly && name != "." && name != "..")) {
            names.push_back(name);
        }
    }
    // Compared as numbers, pid 9 comes before pid 10; compared as text it would come after.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::atoll(a.c_str()) < std::atoll(b.c_str());
    });
    return names;
}

std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

bool HoldsPort(const std::string& fdFolder, const std::string& portPath,
               const std::string& realPortPath) {
    for (const std::string& fd : Entries(fdFolder, true)) {
        const std::string target = LinkTarget(fdFolder + "/" + fd);
        if (!target.empty() && (target == portPath || target == realPortPath)) {
            return true;
        }
    }
    return false;
}

std::string CommandName(const std::string& pidFolder) {
    std::ifstream comm(pidFolder + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? std::string("?") : name;
}

}  // namespace

std::string FindPortHolder(const std::string& procRoot, const std::string& portPath) {
    char resolved[PATH_MAX];
    // Descriptor links show the device's real path, so a port given through a symbolic link
    // matches only in its resolved form. If it cannot be resolved, the given path serves for both
    // comparisons.
    const std::string realPortPath = realpath(portPath.c_str(), resolved) ? resolved : portPath;
    for (const std::string& pid : Entries(procRoot, true)) {
        const std::string pidFolder = procRoot + "/" + pid;
        if (HoldsPort(pidFolder + "/fd", portPath, realPortPath)) {
            return CommandName(pidFolder) + ", pid " + pid;
        }
    }
    return {};
}

}  // namespace updatedeck
