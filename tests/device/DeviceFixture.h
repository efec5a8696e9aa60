#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeClock.h"
#include "FakePort.h"
#include "InMemoryScanner.h"
#include "Recorders.h"
#include "device/CComComm.h"
#include "device/DeviceLink.h"
#include "support/RecordingMessageSink.h"
#include "support/TempDir.h"

namespace updatedeck::testing {

// A scanner in memory on a fake clock, behind the main window's link, with recorders for what
// the user would see. The scanner's behaviour is set in `config` before Plug().
class DeviceFixture : public ::testing::Test {
  protected:
    DeviceFixture() {
        config.storeDir = dir.file("scanner-store");
        link.SetPortName("/dev/fake-scanner");
    }

    // Connects a scanner built from `config` (keeping what an earlier one stored) and opens
    // the link as the main window would have it open.
    void Plug() {
        scanner.reset();  // the old one lets go of the port first
        scanner = std::make_unique<InMemoryScanner>(port, config);
        port.Plug();
        ASSERT_TRUE(link.OpenDeviceLink());
    }

    // Writes a package folder <dir>/App/UpradeDataFile with files of the given sizes, each
    // filled with bytes that depend on its name.
    std::string MakePackage(const std::vector<std::pair<std::string, std::size_t>>& files) {
        const std::string folder = dir.file("App/UpradeDataFile");
        for (const auto& [name, size] : files) {
            std::string bytes(size, '\0');
            for (std::size_t i = 0; i < size; ++i) {
                bytes[i] = static_cast<char>((i * 31 + name.size() * 7 + name[0]) & 0xFF);
            }
            dir.write("App/UpradeDataFile/" + name, bytes);
        }
        return folder;
    }

    std::vector<std::string> Shown() const { return messages.texts(); }

    TempDir dir;
    FakeClock clock;
    FakePort port{clock};
    scanner::ScannerConfig config;
    std::unique_ptr<InMemoryScanner> scanner;
    RecordingMessageSink messages;
    RecordingProgress progress;
    RecordingControls controls;
    DeviceUi ui{messages, progress, controls, TestTexts()};
    int resets = 0;
    CComComm comm{port, clock, [this] { ++resets; }};
    DeviceLink link{comm, clock, &ui};
};

}  // namespace updatedeck::testing
