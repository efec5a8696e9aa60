// Finding the scanner's port in a sysfs tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "device/DevicePortFinder.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A tty laid out as the kernel does for a USB serial device: the class entry links to the tty
// under the interface, whose device link points at the interface, below the USB device.
void AddUsbTty(const TempDir& dir, const std::string& tty, const std::string& usb,
               const std::string& interfaceText, const std::string& productText) {
    const fs::path device = fs::path(dir.path()) / "devices" / usb;
    const fs::path interface = device / (usb + ":1.0");
    fs::create_directories(interface / "tty" / tty);
    if (!interfaceText.empty()) {
        dir.write("devices/" + usb + "/" + usb + ":1.0/interface", interfaceText + "\n");
    }
    dir.write("devices/" + usb + "/product", productText + "\n");
    fs::create_symlink("../../../" + usb + ":1.0", interface / "tty" / tty / "device");
    fs::create_directories(dir.file("class/tty"));
    fs::create_symlink(interface / "tty" / tty, dir.file("class/tty/" + tty));
}

TEST(DevicePortFinder, MatchesTheInterfaceOrElseTheProductString) {
    struct Case {
        const char* what;
        std::string interfaceText;
        std::string productText;
        bool found;
    };
    const Case cases[] = {
        {"interface string", "MERIDO Virtual COM Port", "Some Hub", true},
        {"product string when no interface string", "", "General Virtual Port", true},
        {"product string besides another interface string", "CDC ACM", "General Virtual Port",
         true},
        {"other device", "CDC ACM", "USB Modem", false},
        {"letter case differs", "merido virtual com port", "x", false},
        {"text with more around it", "MERIDO Virtual COM Port 2", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        AddUsbTty(dir, "ttyACM0", "1-1", c.interfaceText, c.productText);
        fs::create_directories(dir.file("class/tty/tty0"));  // a console without a device
        EXPECT_EQ(FindDevicePort(dir.path(), "/dev"), c.found ? "/dev/ttyACM0" : "");
    }
}

TEST(DevicePortFinder, FirstMatchInNameOrderWins) {
    TempDir dir;
    AddUsbTty(dir, "ttyUSB0", "1-2", "General Virtual Port", "x");
    AddUsbTty(dir, "ttyACM3", "1-1", "MERIDO Virtual COM Port", "x");
    EXPECT_EQ(FindDevicePort(dir.path(), dir.file("dev")), dir.file("dev/ttyACM3"));
    EXPECT_EQ(FindDevicePort(dir.file("missing"), "/dev"), "");
}

}  // namespace
}  // namespace updatedeck
