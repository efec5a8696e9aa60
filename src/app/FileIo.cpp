#include "FileIo.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace updatedeck {

bool ReadInBlocks(int fd, std::size_t blockSize,
                  const std::function<bool(const char* data, std::size_t size)>& consume) {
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
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

}  // namespace updatedeck
