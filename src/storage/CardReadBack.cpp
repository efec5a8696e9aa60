#include "CardReadBack.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "app/FileIo.h"

namespace updatedeck {
namespace {

constexpr std::size_t kReadBlockBytes = 256 * 1024;

// Clean pages of the file are dropped first, so the read goes to the card. Pages still dirty
// would stay; flushing first makes them clean. `error` is the system's error number of a failed
// open or read.
std::string ReadBackOne(const std::string& path, const PackedFile& expected, int& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = errno;
        return std::strerror(error);
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    std::uint64_t size = 0;
    uLong crc = crc32(0, nullptr, 0);
    const bool read = ReadInBlocks(fd, kReadBlockBytes, [&](const char* data, std::size_t length) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length));
        size += length;
        return true;
    });
    const int readError = errno;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
    if (!read) {
        error = readError;
        return std::strerror(readError);
    }
    if (size != expected.size) {
        return "holds " + std::to_string(size) + " bytes instead of " +
               std::to_string(expected.size);
    }
    if (crc != expected.crc) {
        return "holds other bytes than the package";
    }
    return {};
}

}  // namespace

FileOpResult ReadBackFiles(const std::string& folder, const std::vector<PackedFile>& files) {
    FileOpResult result;
    for (const PackedFile& file : files) {
        const std::string path = folder + "/" + file.path;
        int error = 0;
        const std::string failure = ReadBackOne(path, file, error);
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
