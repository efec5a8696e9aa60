/*
 * Opens folders as owned descriptors and works on their entries relative to them, so a path
 * swapped while work is under way cannot redirect a helper. A copy runs from CopyToTemporary,
 * which fills a new file beside the target, to the rename in CopyFileBetween.
 * RemoveTemporaryCopies later recognises leftovers by the name pattern CreateTemporary uses.
 * Callers read errno after several of these functions, so the clean-up on their failure paths
 * saves and restores it.
 */
#include "DirHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

#include "app/FileIo.h"

namespace updatedeck {
namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

// Reads errno as it stands, so it has to be called before anything else that may change it.
std::string SystemError() {
    return std::strerror(errno);
}

DirHandle::Kind KindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return DirHandle::Kind::File;
    }
    if (S_ISDIR(mode)) {
        return DirHandle::Kind::Folder;
    }
    return S_ISLNK(mode) ? DirHandle::Kind::Link : DirHandle::Kind::Other;
}

// The kind the folder's listing tells, asking the file system again only where it does not: on
// a card behind a user-space file system every question is a round trip. Nothing when the entry
// went away meanwhile.
std::optional<DirHandle::Kind> KindOf(int dirFd, const dirent& item) {
    switch (item.d_type) {
        case DT_REG:
            return DirHandle::Kind::File;
        case DT_DIR:
            return DirHandle::Kind::Folder;
        case DT_LNK:
            return DirHandle::Kind::Link;
        case DT_UNKNOWN:
            break;
        default:
            return DirHandle::Kind::Other;
    }
    struct stat info;
    if (fstatat(dirFd, item.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return KindOf(info.st_mode);
}

bool CopyBytes(int from, int to) {
    return ReadInBlocks(from, kCopyChunk, [to](const char* data, std::size_t size) {
        return WriteAll(to, std::string_view(data, size));
    });
}

// These three constants define the names for both CreateTemporary and IsTemporaryCopyName. After a
// change here, files left under the former pattern are no longer recognised and stay on the
// medium.
constexpr std::string_view kTemporaryPrefix = ".udtmp-";
constexpr std::size_t kTemporaryLetters = 8;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// A fresh name beside the target; short and fixed in length, so a long target name cannot
// make it too long for the file system.
int CreateTemporary(int dirFd, mode_t mode, std::string& name) {
    static thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = kTemporaryPrefix;
        for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
            name += kLetters[random() % kLetters.size()];
        }
        // O_EXCL refuses a name that exists in whatever form, a link included, so nothing already
        // there is written to. Only EEXIST is worth another name; other errors go back at once,
        // and after 100 clashes errno still holds EEXIST for the caller.
        const int fd =
            openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

DirHandle DirHandle::Open(const std::string& path, bool followLink) {
    // O_DIRECTORY refuses anything that is not a folder. O_NOFOLLOW concerns the last part of the
    // path only; links in earlier parts are still followed.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = open(path.c_str(), flags);
    return fd >= 0 ? DirHandle(fd, {}) : DirHandle(-1, SystemError());
}

DirHandle DirHandle::OpenChild(std::string_view name) const {
    return OpenChildWith(name, O_RDONLY);
}

DirHandle DirHandle::WalkChild(std::string_view name) const {
    // An O_PATH descriptor serves as the base of the *at calls, but List, fsync and fchmod fail on
    // it with EBADF.
    return OpenChildWith(name, O_PATH);
}

// errno keeps the reason of the failed open for callers that sort failures by it.
DirHandle DirHandle::OpenChildWith(std::string_view name, int accessFlags) const {
    const std::string entry(name);
    const int fd = openat(fd_, entry.c_str(), accessFlags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        return DirHandle(fd, {});
    }
    // Only a name that is there can be a link; asking again for a missing one would cost a
    // user-space file system another round trip for each folder an unpacking makes.
    const int error = errno;
    struct stat info;
    const bool link = error != ENOENT &&
                      fstatat(fd_, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(info.st_mode);
    // The fstatat above may have overwritten errno, and Enter in FolderCursor.cpp decides by
    // ENOENT whether to make the folder.
    errno = error;
    return DirHandle(-1, link ? "symbolic link, not followed" : std::strerror(error));
}

// The source is left with -1, so the descriptor is closed once, by its new owner.
DirHandle::DirHandle(DirHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_)) {}

DirHandle& DirHandle::operator=(DirHandle&& other) noexcept {
    // Without this test, assigning a handle to itself would close its descriptor and keep the dead
    // number.
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        error_ = std::move(other.error_);
    }
    return *this;
}

DirHandle::~DirHandle() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::vector<DirHandle::Entry> DirHandle::List(std::string& error) const {
    std::vector<Entry> entries;
    // fdopendir takes the descriptor over; a duplicate keeps ours open.
    const int copy = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!dir) {
        error = SystemError();
        if (copy >= 0) {
            close(copy);
        }
        return entries;
    }
    // A duplicated descriptor shares its read position with the original, so without the rewind a
    // second List on the same handle would start at the end and find nothing. For the same reason
    // two threads must not list one handle at once.
    rewinddir(dir);
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared again after each entry because KindOf may have set it.
    errno = 0;
    while (const dirent* item = readdir(dir)) {
        const std::string_view name(item->d_name);
        std::optional<Kind> kind;
        if (name != "." && name != "..") {
            kind = KindOf(fd_, *item);
        }
        if (kind) {
            entries.push_back({std::string(name), *kind});
        }
        errno = 0;
    }
    // The entries read before the error are still returned, so callers have to look at `error` as
    // well as the list.
    if (errno != 0) {
        error = SystemError();
    }
    closedir(dir);
    // The order is by bytes, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

std::string CopyToTemporary(const DirHandle& fromDir, std::string_view name, const DirHandle& toDir,
                            std::string& temp, bool flush) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. The type is
    // then checked on the open descriptor, so the file checked is the file read.
    const int from = openat(fromDir.fd(), std::string(name).c_str(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (from < 0) {
        return SystemError();
    }
    struct stat info;
    if (fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(from);
        // fstat may have succeeded and left errno stale, so a reason is set for callers that sort
        // failures by number.
        errno = EINVAL;
        return "not a regular file";
    }
    // The mask carries over the permission bits without set-user-ID, set-group-ID or sticky; the
    // process umask still applies.
    const int to = CreateTemporary(toDir.fd(), info.st_mode & 0777, temp);
    if (to < 0) {
        const int error = errno;
        close(from);
        errno = error;
        return std::strerror(error);
    }
    bool ok = CopyBytes(from, to) && (!flush || fsync(to) == 0);
    // Taken before the closes below, which could replace the reason.
    int error = ok ? 0 : errno;
    close(from);
    // Some file systems report a failed write only at close, so this counts as a copy failure
    // unless an earlier one is already recorded.
    if (close(to) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlinkat(toDir.fd(), temp.c_str(), 0);
    }
    errno = error;
    return ok ? "" : std::strerror(error);
}

std::string CopyFileBetween(const DirHandle& fromDir, std::string_view name, const DirHandle& toDir,
                            std::string_view toName) {
    std::string temp;
    const std::string reason = CopyToTemporary(fromDir, name, toDir, temp, true);
    if (!reason.empty()) {
        return reason;
    }
    // Both names lie in the same folder, so the rename replaces the target in one step; a link in
    // the target's place is itself replaced, not followed.
    if (renameat(toDir.fd(), temp.c_str(), toDir.fd(), std::string(toName).c_str()) != 0) {
        const std::string renameReason = SystemError();
        unlinkat(toDir.fd(), temp.c_str(), 0);
        return renameReason;
    }
    // The new name is part of the folder's own data, which the flush of the file does not cover.
    fsync(toDir.fd());
    return {};
}

bool IsTemporaryCopyName(std::string_view name) {
    // The name must be exactly 15 characters, 7 of prefix and 8 letters: ".udtmp-a1b2c3d4"
    // matches, ".udtmp-A1b2c3d4" does not.
    return name.size() == kTemporaryPrefix.size() + kTemporaryLetters &&
           name.starts_with(kTemporaryPrefix) &&
           name.find_first_not_of(kLetters, kTemporaryPrefix.size()) == std::string_view::npos;
}

void RemoveTemporaryCopies(const DirHandle& dir) {
    std::string ignored;
    for (const DirHandle::Entry& entry : dir.List(ignored)) {
        if (entry.kind == DirHandle::Kind::File && IsTemporaryCopyName(entry.name)) {
            unlinkat(dir.fd(), entry.name.c_str(), 0);
        }
    }
}

void MakeWritable(const DirHandle& dir, std::string_view name, DirHandle::Kind kind) {
    struct stat info;
    const std::string entry(name);
    if (kind == DirHandle::Kind::Link ||
        fstatat(dir.fd(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISLNK(info.st_mode)) {
        return;
    }
    // A file of mode 0444 becomes 0644 and a folder of mode 0555 becomes 0755; the other bits stay
    // as they are.
    const mode_t wanted = kind == DirHandle::Kind::Folder ? S_IRWXU : S_IWUSR;
    if ((info.st_mode & wanted) != wanted) {
        // With AT_SYMLINK_NOFOLLOW the change is refused for an entry swapped for a link
        // meanwhile, instead of reaching the link's target.
        fchmodat(dir.fd(), entry.c_str(), (info.st_mode & 07777) | wanted, AT_SYMLINK_NOFOLLOW);
    }
}

}  // namespace updatedeck
