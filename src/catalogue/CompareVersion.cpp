#include "CompareVersion.h"

#include <charconv>

namespace updatedeck {
namespace {

// The decimal number at the start of `part`; 0 when it does not start with one.
int LeadingNumber(std::string_view part) {
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc() && value >= 0 ? value : 0;
}

struct VersionNumbers {
    int major = 0;
    int minor = 0;
};

// Reads the numbers on either side of the point instead of fixed character positions, so a
// one-digit major ("V1.5") compares by its value like the two-digit form ("V11.20") does.
VersionNumbers ReadVersion(std::string_view version) {
    if (version.size() <= 1) {
        return {};
    }
    const std::string_view afterPrefix = version.substr(1);
    const std::size_t point = afterPrefix.find('.');
    if (point == std::string_view::npos) {
        return {LeadingNumber(afterPrefix), 0};
    }
    return {LeadingNumber(afterPrefix.substr(0, point)),
            LeadingNumber(afterPrefix.substr(point + 1))};
}

}  // namespace

bool CompareVersion(std::string_view a, std::string_view b) {
    const VersionNumbers first = ReadVersion(a);
    const VersionNumbers second = ReadVersion(b);
    return first.major > second.major ||
           (first.major == second.major && first.minor > second.minor);
}

}  // namespace updatedeck
