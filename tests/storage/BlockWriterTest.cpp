/*
 * Checks that BlockWriter brings bytes to a file descriptor complete and in order, and that a
 * refused write is reported. Each round opens a file, hands its descriptor to Start, feeds Add,
 * and closes the descriptor itself. Bytes short of a whole block are held back until a later Add
 * or Finish, so success is certain only once Finish has returned true. One writer serves several
 * files in turn, so Start must clear what the round before left.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "WriteLimit.h"
#include "storage/BlockWriter.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;
constexpr std::size_t kBlock = BlockWriter::kBlockBytes;

// Repeatable, scattered bytes (byte 0 is 0, byte 1 is 0xBB), so that a lost, doubled or swapped
// piece shows up in the comparison.
std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    return bytes;
}

// Whatever sizes the blocks arrive in, the file holds them in order, nothing lost or doubled at
// the seams where bytes are held back.
TEST(BlockWriter, TheFileHoldsEveryByteInOrderWhateverTheBlocks) {
    struct Case {
        const char* what;
        std::vector<std::size_t> blocks;
    };
    // In the fourth case 7 + 3 blocks + 5 leaves 12 bytes over; the next kBlock - 12 completes a
    // block exactly, and the last 3 bytes are left for Finish.
    const Case cases[] = {
        {"one small block", {1}},
        {"whole blocks", {kBlock, 2 * kBlock}},
        {"a block filled across two", {kBlock - 1, 1, kBlock}},
        {"held bytes, then a block longer than several", {7, 3 * kBlock + 5, kBlock - 12, 3}},
        {"blocks smaller than one, many", {1000, 1000, kBlock, 5000, 129, kBlock + 1}},
    };
    TempDir dir;
    BlockWriter writer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t total = 0;
        for (std::size_t size : c.blocks) {
            total += size;
        }
        const std::string bytes = Bytes(total);
        const std::string path = dir.file("out.bin");
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        writer.Start(fd);
        std::size_t at = 0;
        for (std::size_t size : c.blocks) {
            ASSERT_TRUE(writer.Add(bytes.data() + at, size));
            at += size;
        }
        ASSERT_TRUE(writer.Finish());
        close(fd);
        EXPECT_TRUE(dir.read("out.bin") == bytes);
    }
}

// A medium that stops taking bytes is told, also when only the held-back tail meets it.
TEST(BlockWriter, AFailedWriteIsToldWhereverItFalls) {
    TempDir dir;
    const std::string bytes = Bytes(3 * kBlock);
    BlockWriter writer;
    // Room for one whole block and 100 bytes more.
    const testing::WriteLimit limit(kBlock + 100);
    for (const bool inTheTail : {false, true}) {
        SCOPED_TRACE(inTheTail ? "in the held tail" : "in a whole block");
        const std::string path = dir.file(inTheTail ? "tail.bin" : "block.bin");
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        writer.Start(fd);
        if (inTheTail) {
            // The first block fits and 200 bytes are held, so Add still succeeds; only Finish
            // finds that 100 of them have no room.
            EXPECT_TRUE(writer.Add(bytes.data(), kBlock + 200));
            EXPECT_FALSE(writer.Finish());
        } else {
            // Here the second whole block crosses the limit, so Add itself must fail.
            EXPECT_FALSE(writer.Add(bytes.data(), 3 * kBlock));
        }
        close(fd);
    }
}

}  // namespace
}  // namespace updatedeck
