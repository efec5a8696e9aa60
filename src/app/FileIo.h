#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace updatedeck {

// Reads the descriptor to its end in blocks of `blockSize`, handing each to `consume`; retries
// interrupted reads. False when a read fails or `consume` returns false.
bool ReadInBlocks(int fd, std::size_t blockSize,
                  const std::function<bool(const char* data, std::size_t size)>& consume);

// Writes every byte, retrying interrupted and short writes. False when a write fails.
bool WriteAll(int fd, std::string_view bytes);

// What ReadSmallFileAt found.
enum class SmallFileRead { Read, Missing, NotRegular, TooLarge, Failed };

// Reads the file `name` of the open folder `dirFd` into `bytes` when it is a regular file of at
// most `maxBytes`, for files that come from media the program does not trust. A symbolic link is
// never followed; a FIFO, a device or a socket is never opened, so none can make the read hang,
// run forever or act on a device; no more than `maxBytes` + 1 bytes are read whatever the file
// claims its size is. On Failed errno holds the reason.
SmallFileRead ReadSmallFileAt(int dirFd, const std::string& name, std::size_t maxBytes,
                              std::string& bytes);

}  // namespace updatedeck
