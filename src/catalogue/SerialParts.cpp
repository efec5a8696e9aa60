/*
 * Cuts serial numbers into the parts that variant and placement rules compare.
 */
#include "SerialParts.h"

namespace updatedeck {

std::string ProductCode(std::string_view serialNo) {
    // A text shorter than two characters is returned whole; otherwise the subtraction would wrap
    // around and substr would throw.
    return std::string(serialNo.size() < 2 ? serialNo : serialNo.substr(serialNo.size() - 2));
}

std::string SerialPrefix(std::string_view serialNo) {
    return std::string(serialNo.substr(0, 5));
}

bool IsBenzFamily(std::string_view serialNo) {
    return ProductCode(serialNo) == kBenzFamilyCode;
}

bool HasCheckBoxPrefix(std::string_view serialNo) {
    return SerialPrefix(serialNo) == kCheckBoxPrefix;
}

}  // namespace updatedeck
