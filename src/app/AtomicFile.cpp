#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <shared_mutex>

#include "FileIo.h"

namespace updatedeck {
namespace {

std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

FileResult SystemFailure() {
    return {false, std::strerror(errno)};
}

FileResult Failure(const std::string& what) {
    return {false, what + ": " + std::strerror(errno)};
}

// The process's umask, read without changing it: umask() can only be read by setting it, and
// meanwhile another thread's new file would get the wrong mode.
mode_t CurrentUmask() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned int mask = 022;  // the usual one, where the kernel does not tell
    if (status != nullptr) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                break;
            }
        }
        std::fclose(status);
    }
    return static_cast<mode_t>(mask & 0777);
}

// Keeps the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
mode_t ModeFor(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        return info.st_mode & 07777;
    }
    return 0666 & ~CurrentUmask();
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// A file kept in place keeps its permissions; a new one (or one replacing a link or a special
// file) gets the usual 0666 & ~umask.
mode_t ModeAt(int dirFd, const std::string& name) {
    struct stat info;
    if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    return 0666 & ~CurrentUmask();
}

// A new file beside `name` in the folder, never through a link; its name goes to `temp`.
int CreateTemporaryAt(int dirFd, const std::string& name, std::string& temp) {
    static thread_local std::mt19937 random{std::random_device{}()};
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = name + ".";
        for (int i = 0; i < 6; ++i) {
            temp += kLetters[random() % kLetters.size()];
        }
        const int fd =
            openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Writes share it; an exit takes it whole, so that it waits for the writes under way.
std::shared_timed_mutex& WriteGate() {
    static std::shared_timed_mutex gate;
    return gate;
}

}  // namespace

FileResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::shared_lock<std::shared_timed_mutex> writing(WriteGate());
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return Failure(path);
    }
    fchmod(fd, ModeFor(path));
    FileResult result{true, {}};
    if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
        result = Failure(path);
    }
    if (close(fd) != 0 && result.ok) {
        result = Failure(path);
    }
    if (result.ok && rename(temp.c_str(), path.c_str()) != 0) {
        result = Failure(path);
    }
    if (!result.ok) {
        unlink(temp.c_str());
        return result;
    }
    SyncFolder(ParentFolder(path));
    return result;
}

FileResult WriteFileAtomicallyAt(int dirFd, const std::string& name, std::string_view bytes) {
    const std::shared_lock<std::shared_timed_mutex> writing(WriteGate());
    std::string temp;
    const int fd = CreateTemporaryAt(dirFd, name, temp);
    if (fd < 0) {
        return SystemFailure();
    }
    fchmod(fd, ModeAt(dirFd, name));
    FileResult result{true, {}};
    if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
        result = SystemFailure();
    }
    if (close(fd) != 0 && result.ok) {
        result = SystemFailure();
    }
    if (result.ok && renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) {
        result = SystemFailure();
    }
    if (!result.ok) {
        unlinkat(dirFd, temp.c_str(), 0);
        return result;
    }
    fsync(dirFd);
    return result;
}

void ExitBetweenWrites(int status, std::chrono::milliseconds wait) {
    // Past the wait a write is stuck (a card that stopped answering): leave all the same.
    (void)WriteGate().try_lock_for(wait);
    std::_Exit(status);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace updatedeck
