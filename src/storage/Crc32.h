#pragma once

#include <cstddef>
#include <cstdint>

namespace updatedeck {

// Continues the CRC-32 (as zip computes it) of bytes already summed to `crc` with `size` more
// bytes; start from 0. Every byte unpacked or read back from a card passes through it, so it
// uses the processor's carry-less multiply where there is one.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace updatedeck
