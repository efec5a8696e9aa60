#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace updatedeck {

// Reads the descriptor to its end in blocks of `blockSize`, handing each to `consume`; retries
// interrupted reads. False when a read fails or `consume` returns false.
bool ReadInBlocks(int fd, std::size_t blockSize,
                  const std::function<bool(const char* data, std::size_t size)>& consume);

// Writes every byte, retrying interrupted and short writes. False when a write fails.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace updatedeck
