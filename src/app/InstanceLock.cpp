#include "InstanceLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace updatedeck {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string HomeFolder() {
    std::string home = Variable("HOME");
    if (home.empty()) {
        if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
            home = user->pw_dir;
        }
    }
    return home;
}

// The folders on the way to `path`'s file, made for this user alone where missing.
void MakeParentFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

}  // namespace

// Without a runtime folder the lock stays among the user's own files: a name in /tmp could be
// taken first by another user, and the program would take that for a copy already running.
std::string InstanceLock::DefaultLockPath(const std::string& name) {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
        return runtime + "/" + name + ".lock";
    }
    std::string data = Variable("XDG_DATA_HOME");
    if (data.empty() || data.front() != '/') {
        data = HomeFolder() + "/.local/share";
    }
    return data + "/" + name + "/" + name + ".lock";
}

InstanceLock::InstanceLock(std::string lockPath) : path_(std::move(lockPath)) {}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool InstanceLock::TryAcquire() {
    if (fd_ >= 0) {
        return true;
    }
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd = open(path_.c_str(), kFlags, 0600);
    if (fd < 0 && errno == ENOENT) {
        MakeParentFolders(path_);
        fd = open(path_.c_str(), kFlags, 0600);
    }
    if (fd < 0) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace updatedeck
