#include "DevicePortFinder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace updatedeck {
namespace {

namespace fs = std::filesystem;

// How far above the tty's device folder the USB device may lie (tty -> interface -> device).
constexpr int kLevelsUp = 3;

// The content of a sysfs attribute without its line end, or nothing when it is missing.
bool ReadAttribute(const fs::path& file, std::string& value) {
    std::ifstream in(file);
    if (!in || !std::getline(in, value)) {
        return false;
    }
    if (!value.empty() && value.back() == '\r') {
        value.pop_back();
    }
    return true;
}

bool IsScannerDescription(std::string_view text) {
    return std::any_of(std::begin(kScannerDescriptions), std::end(kScannerDescriptions),
                       [&](const char* description) { return text == description; });
}

// Walks up from the tty's device folder: the first "interface" string met is the USB interface,
// the first "product" string the USB device. Stops at the sysfs root.
bool DescribesScanner(const fs::path& deviceLink, const fs::path& sysRoot) {
    std::error_code error;
    fs::path folder = fs::canonical(deviceLink, error);
    if (error) {
        return false;
    }
    const fs::path root = fs::canonical(sysRoot, error);
    bool interfaceSeen = false;
    for (int level = 0; level <= kLevelsUp && !folder.empty(); ++level) {
        std::string value;
        if (!interfaceSeen && ReadAttribute(folder / "interface", value)) {
            interfaceSeen = true;
            if (IsScannerDescription(value)) {
                return true;
            }
        }
        if (ReadAttribute(folder / "product", value)) {
            return IsScannerDescription(value);
        }
        if (folder == root || folder == folder.parent_path()) {
            break;
        }
        folder = folder.parent_path();
    }
    return false;
}

std::vector<std::string> TtyNames(const fs::path& ttyClass) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ttyClass, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> FindDevicePorts(const std::string& sysRoot, const std::string& devRoot) {
    const fs::path ttyClass = fs::path(sysRoot) / "class" / "tty";
    std::vector<std::string> ports;
    for (const std::string& name : TtyNames(ttyClass)) {
        if (DescribesScanner(ttyClass / name / "device", sysRoot)) {
            ports.push_back((fs::path(devRoot) / name).string());
        }
    }
    return ports;
}

std::string FindDevicePort(const std::string& sysRoot, const std::string& devRoot) {
    const std::vector<std::string> ports = FindDevicePorts(sysRoot, devRoot);
    return ports.empty() ? std::string() : ports.front();
}

}  // namespace updatedeck
