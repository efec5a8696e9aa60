/*
 * Holds an flock for as long as the object lives: TryAcquire opens and locks the file without
 * waiting, and the destructor closes the descriptor.
 */
#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace updatedeck {

std::string InstanceLock::DefaultLockPath(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        return std::string(runtime) + "/" + name + ".lock";
    }
    return "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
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
    // O_CLOEXEC keeps the descriptor out of programs started by exec, which would otherwise hold
    // the lock on. O_NOFOLLOW makes the open fail when the path is a symbolic link.
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
