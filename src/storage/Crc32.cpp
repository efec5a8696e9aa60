/*
 * Passes the running checksum to libdeflate and keeps no state.
 */
#include "Crc32.h"

#include <libdeflate.h>

namespace updatedeck {

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size) {
    return libdeflate_crc32(crc, data, size);
}

}  // namespace updatedeck
