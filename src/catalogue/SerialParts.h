#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// The two parts of a serial number that decide variants and row placement.

// The last two characters: "01" is the Benz family, "12" to "15" OBDII only, "16" to "18" the
// language check boxes.
std::string ProductCode(std::string_view serialNo);
// The first five characters; "97819" is a scanner type of its own.
std::string SerialPrefix(std::string_view serialNo);

inline constexpr std::string_view kBenzFamilyCode = "01";
inline constexpr std::string_view kCheckBoxPrefix = "97819";

bool IsBenzFamily(std::string_view serialNo);
bool HasCheckBoxPrefix(std::string_view serialNo);

}  // namespace updatedeck
