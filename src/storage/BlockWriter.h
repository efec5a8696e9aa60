#pragma once

#include <cstddef>
#include <vector>

namespace updatedeck {

// Writes a file's bytes, which arrive in blocks of any size at any offset, in writes that each
// start at a multiple of the block size: a card behind a user-space file system takes a write
// that starts inside a page or cluster far more slowly (it reads back the part it keeps). Bytes
// that do not fill a block are held back; most of each arriving block is written where it lies.
class BlockWriter {
  public:
    static constexpr std::size_t kBlockBytes = 128 * 1024;

    BlockWriter();

    // Starts a new file at its offset 0.
    void Start(int fd);
    // False, with errno telling why, when a write fails.
    bool Add(const char* data, std::size_t size);
    // Writes what is held back.
    bool Finish();

  private:
    bool WriteHeld();

    int fd_ = -1;
    std::vector<char> held_;
    std::size_t heldBytes_ = 0;
};

}  // namespace updatedeck
