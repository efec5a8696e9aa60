#include "InstanceDoorbell.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace updatedeck {
namespace {

bool OwnedByThisUser(const struct stat& info) {
    return info.st_uid == getuid();
}

// The folder holds the socket's name: one that others may write to could swap the socket.
bool FolderIsPrivate(const std::string& folder) {
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && OwnedByThisUser(info) &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool SocketIsOwn(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && OwnedByThisUser(info);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

std::string DoorbellPathFor(const std::string& lockPath) {
    constexpr std::string_view kLockEnding = ".lock";
    std::string base = lockPath;
    if (base.ends_with(kLockEnding)) {
        base.resize(base.size() - kLockEnding.size());
    }
    return base + ".raise";
}

bool RingRunningCopy(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path) || !FolderIsPrivate(FolderOf(path)) ||
        !SocketIsOwn(path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking: a running copy too busy to take the call is no reason for this one to hang.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    const bool rung =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        send(fd, kRaiseRequest, sizeof(kRaiseRequest) - 1, MSG_NOSIGNAL) ==
            static_cast<ssize_t>(sizeof(kRaiseRequest) - 1);
    close(fd);
    return rung;
}

}  // namespace updatedeck
