#pragma once

#include <string>

namespace updatedeck {

// Keeps a second copy of the program from running: an advisory lock on a file named after the
// program in the user's runtime folder. The lock goes with the process, also when it crashes.
class InstanceLock {
  public:
    // Lock file in $XDG_RUNTIME_DIR, else in the user's data folder ($XDG_DATA_HOME, else
    // ~/.local/share), in a folder named after the program.
    static std::string DefaultLockPath(const std::string& name);

    explicit InstanceLock(std::string lockPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock or the file cannot be opened.
    bool TryAcquire();

  private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace updatedeck
