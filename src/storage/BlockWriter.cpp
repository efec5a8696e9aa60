/*
 * Gathers one file's bytes so that every write but the last is a whole number of blocks. Add first
 * fills up a partly full buffer, then writes whole blocks straight from the caller's memory and
 * keeps the rest. Without Finish after the last Add, that rest never reaches the file.
 */
#include "BlockWriter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/FileIo.h"

namespace updatedeck {

BlockWriter::BlockWriter() : held_(kBlockBytes) {}

void BlockWriter::Start(int fd) {
    fd_ = fd;
    heldBytes_ = 0;
}

bool BlockWriter::Add(const char* data, std::size_t size) {
    if (heldBytes_ > 0) {
        const std::size_t taken = std::min(size, kBlockBytes - heldBytes_);
        std::memcpy(held_.data() + heldBytes_, data, taken);
        heldBytes_ += taken;
        data += taken;
        size -= taken;
        if (heldBytes_ < kBlockBytes) {
            return true;
        }
        if (!WriteHeld()) {
            return false;
        }
    }
    // With nothing held, 300 KiB become 256 KiB written from `data` and 44 KiB kept.
    const std::size_t direct = size - size % kBlockBytes;
    if (direct > 0 && !WriteAll(fd_, std::string_view(data, direct))) {
        return false;
    }
    if (size > direct) {
        std::memcpy(held_.data(), data + direct, size - direct);
    }
    heldBytes_ = size - direct;
    return true;
}

bool BlockWriter::Finish() {
    return heldBytes_ == 0 || WriteHeld();
}

bool BlockWriter::WriteHeld() {
    const bool written = WriteAll(fd_, std::string_view(held_.data(), heldBytes_));
    heldBytes_ = 0;
    return written;
}

}  // namespace updatedeck
