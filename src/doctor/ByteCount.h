#pragma once

#include <cstdint>
#include <string>

namespace updatedeck {

// "512 KiB", "3.4 GiB": a size as people read it, in binary units.
std::string ByteCount(std::uint64_t bytes);

}  // namespace updatedeck
