/*
 * Wraps the POSIX read and write calls so that callers need not handle interrupted or partial
 * transfers themselves. ReadInBlocks and WriteAll work on a descriptor the caller opened and leave
 * it open. ReadSmallFileAt opens and closes its own: it checks the entry by name, opens it, checks
 * the opened file again and only then reads it with a bound. Its size limit is applied both to the
 * reported size and to the bytes that really arrive.
 */
#include "FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace updatedeck {

bool ReadInBlocks(int fd, std::size_t blockSize,
                  const std::function<bool(const char* data, std::size_t size)>& consume) {
    // blockSize must be above zero: a read into an empty block returns 0, which would pass for the
    // end of the file. The one block is reused, so consume must not keep the pointer.
    std::vector<char> block(blockSize);
    for (;;) {
        const ssize_t got = read(fd, block.data(), block.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A block may be shorter than blockSize before the end, so only the count read is passed
        // on.
        if (!consume(block.data(), static_cast<std::size_t>(got))) {
            return false;
        }
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After a short write the rest is tried again: if 4 of 10 bytes go out, the next call
        // starts at the fifth.
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

namespace {

SmallFileRead KindOfEntry(const struct stat& info, std::size_t maxBytes) {
    if (!S_ISREG(info.st_mode)) {
        return SmallFileRead::NotRegular;
    }
    // The reported size is a first filter only, as a file can grow after this check; ReadBounded
    // counts for itself.
    return static_cast<std::uint64_t>(info.st_size) > maxBytes ? SmallFileRead::TooLarge
                                                               : SmallFileRead::Read;
}

// Reads at most `maxBytes` + 1 bytes: one more than allowed tells that the file is too large.
SmallFileRead ReadBounded(int fd, std::size_t maxBytes, std::string& bytes) {
    // With maxBytes 4 the buffer holds 5: a 4-byte file ends with filled at 4 and passes, a longer
    // one fills all 5 and is TooLarge.
    std::string read(maxBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < read.size()) {
        const ssize_t got = ::read(fd, read.data() + filled, read.size() - filled);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return SmallFileRead::Failed;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maxBytes) {
        return SmallFileRead::TooLarge;
    }
    read.resize(filled);
    // The caller's bytes change only here, once the whole file has been read within the limit.
    bytes = std::move(read);
    return SmallFileRead::Read;
}

}  // namespace

SmallFileRead ReadSmallFileAt(int dirFd, const std::string& name, std::size_t maxBytes,
                              std::string& bytes) {
    // The entry is looked at before it is opened, so that a FIFO or a device is never opened.
    struct stat info;
    if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? SmallFileRead::Missing : SmallFileRead::Failed;
    }
    if (const SmallFileRead kind = KindOfEntry(info, maxBytes); kind != SmallFileRead::Read) {
        return kind;
    }
    // Swapped for something else in between, the entry is refused by the open or by the check
    // of what was opened.
    const int fd =
        openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open from waiting
    // on a FIFO put there since the first check.
    if (fd < 0) {
        if (errno == ENOENT) {
            return SmallFileRead::Missing;
        }
        return errno == ELOOP ? SmallFileRead::NotRegular : SmallFileRead::Failed;
    }
    // This looks at the opened file itself, which a later change of the name cannot alter.
    SmallFileRead result =
        fstat(fd, &info) == 0 ? KindOfEntry(info, maxBytes) : SmallFileRead::Failed;
    if (result == SmallFileRead::Read) {
        result = ReadBounded(fd, maxBytes, bytes);
    }
    // close may overwrite errno, which the caller reads for the reason when the result is Failed.
    const int error = errno;
    close(fd);
    errno = error;
    return result;
}

}  // namespace updatedeck
