#include "CardReadBack.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Crc32.h"
#include "DirHandle.h"
#include "FolderCursor.h"
#include "app/FileIo.h"

namespace updatedeck {
namespace {

constexpr std::size_t kReadBlockBytes = 256 * 1024;

// The file `relative` below the cursor's root, reached folder by folder through handles: a tree
// deeper than a path may be long reads back as well as a flat one, and no link on the way is
// followed.
int OpenBelow(FolderCursor& cursor, const std::string& relative, int& error) {
    const DirHandle* folder = cursor.Reach(FolderPart(relative), false);
    const int fd = folder == nullptr ? -1
                                     : openat(folder->fd(), std::string(NamePart(relative)).c_str(),
                                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = errno != 0 ? errno : ENOTDIR;
    }
    return fd;
}

std::string ReadBackOne(FolderCursor& cursor, const PackedFile& expected, int& error) {
    const int fd = OpenBelow(cursor, expected.path, error);
    if (fd < 0) {
        return std::strerror(error);
    }
    const MediumSum sum = SumFromMedium(fd);
    close(fd);
    if (!sum.ok) {
        error = sum.error;
        return std::strerror(sum.error);
    }
    if (sum.size != expected.size) {
        return "holds " + std::to_string(sum.size) + " bytes instead of " +
               std::to_string(expected.size);
    }
    if (sum.crc != expected.crc) {
        return "holds other bytes than the package";
    }
    return {};
}

}  // namespace

// Clean pages of the file are dropped first, so the read goes to the medium; pages still dirty
// would stay, which is why the files are flushed before they are read back. The pages this read
// brings in are dropped again, so a later check reads the medium as well. Reading ahead twice
// as far halves the requests, each a round trip to a card behind a user-space file system.
MediumSum SumFromMedium(int fd, const std::function<void(std::uint64_t bytes)>& progress) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    MediumSum sum;
    std::uint32_t crc = 0;
    sum.ok = ReadInBlocks(fd, kReadBlockBytes, [&](const char* data, std::size_t length) {
        crc = Crc32(crc, data, length);
        sum.size += length;
        if (progress) {
            progress(length);
        }
        return true;
    });
    sum.error = sum.ok ? 0 : errno;
    sum.crc = crc;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return sum;
}

FileOpResult ReadBackFiles(const std::string& folder, const std::vector<PackedFile>& files) {
    FileOpResult result;
    const DirHandle root = DirHandle::Open(folder);
    FolderCursor cursor(root);
    for (const PackedFile& file : files) {
        const std::string path = folder + "/" + file.path;
        int error = root.ok() ? 0 : errno;
        const std::string failure =
            root.ok() ? ReadBackOne(cursor, file, error) : std::string(root.error());
        if (!failure.empty()) {
            result.Fail(path, failure);
            result.mediumGone = result.mediumGone || IsMediumGoneError(error);
        }
    }
    return result;
}

std::vector<PackedFile> FilesBelow(const std::vector<PackedFile>& files,
                                   const std::string& prefix) {
    std::vector<PackedFile> below;
    for (const PackedFile& file : files) {
        if (file.path.size() > prefix.size() && file.path.compare(0, prefix.size(), prefix) == 0) {
            below.push_back({file.path.substr(prefix.size()), file.size, file.crc});
        }
    }
    return below;
}

std::vector<PackedFile> FilesOutside(const std::vector<PackedFile>& files,
                                     const std::string& prefix) {
    std::vector<PackedFile> outside;
    for (const PackedFile& file : files) {
        if (file.path.compare(0, prefix.size(), prefix) != 0) {
            outside.push_back(file);
        }
    }
    return outside;
}

}  // namespace updatedeck
