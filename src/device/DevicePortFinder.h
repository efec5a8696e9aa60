#pragma once

#include <string>
#include <vector>

namespace updatedeck {

// The descriptions by which the scanner's USB serial interface makes itself known.
inline constexpr const char* kScannerDescriptions[] = {"MERIDO Virtual COM Port",
                                                       "General Virtual Port"};

// The path of the scanner's serial port, or empty text when none is present. A tty <name> under
// <sysRoot>/class/tty is the scanner's when the USB interface string of its device, or else the
// product string of the USB device above it, is exactly one of the descriptions; the first such
// tty in name order wins and is opened as <devRoot>/<name>.
std::string FindDevicePort(const std::string& sysRoot, const std::string& devRoot);

// Every such port, in name order: a second scanner, or one seen twice, is no longer hidden
// behind the first.
std::vector<std::string> FindDevicePorts(const std::string& sysRoot, const std::string& devRoot);

}  // namespace updatedeck
