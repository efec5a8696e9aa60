#include "CompareVersion.h"

#include <charconv>

namespace updatedeck {
namespace {

// The two characters at `offset` as a decimal number; 0 when they are missing or not digits.
int TwoDigits(std::string_view version, std::size_t offset) {
    if (version.size() < offset + 2) {
        return 0;
    }
    int value = 0;
    const char* first = version.data() + offset;
    const auto [end, error] = std::from_chars(first, first + 2, value);
    return error == std::errc() && end == first + 2 ? value : 0;
}

}  // namespace

bool CompareVersion(std::string_view a, std::string_view b) {
    const int majorA = TwoDigits(a, 1);
    const int majorB = TwoDigits(b, 1);
    return majorA > majorB || (majorA == majorB && TwoDigits(a, 4) > TwoDigits(b, 4));
}

}  // namespace updatedeck
