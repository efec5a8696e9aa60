#include "ScriptLauncher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace updatedeck {

bool RunScriptDetached(const std::string& scriptPath) {
    struct stat info;
    if (stat(scriptPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // The outer shell puts the script in the background and ends at once, so there is nothing
    // left to reap and no child of ours outlives the wait below. The path travels as $0, never
    // as part of the command text.
    const char* command = "sh \"$0\" </dev/null >/dev/null 2>&1 &";
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                          const_cast<char*>(command), const_cast<char*>(scriptPath.c_str()),
                          nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace updatedeck
