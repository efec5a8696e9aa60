/*
 * Scales a byte count down by 1024 until it fits a unit, then prints it with at most one decimal.
 */
#include "ByteCount.h"

#include <cstdio>

namespace updatedeck {

std::string ByteCount(std::uint64_t bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    // Plain bytes and values from 10 up get no decimals: 1536 gives "1.5 KiB", 524288 gives "512
    // KiB". Sizes beyond the last unit stay in TiB.
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 || value >= 10 ? "%.0f %s" : "%.1f %s", value,
                  kUnits[unit]);
    return text;
}

}  // namespace updatedeck
