#include "CompareVersion.h"

#include <charconv>

namespace updatedeck {
namespace {

// The leading digits of the two characters at `offset` as a decimal number ("1." reads 1);
// 0 when there are none.
int TwoDigits(std::string_view version, std::size_t offset) {
    if (version.size() <= offset) {
        return 0;
    }
    const std::string_view part = version.substr(offset, 2);
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc() && value >= 0 ? value : 0;
}

}  // namespace

bool CompareVersion(std::string_view a, std::string_view b) {
    const int majorA = TwoDigits(a, 1);
    const int majorB = TwoDigits(b, 1);
    return majorA > majorB || (majorA == majorB && TwoDigits(a, 4) > TwoDigits(b, 4));
}

}  // namespace updatedeck
