// The main window's device checks: at the opening in device mode and after every device-change
// notification, against the virtual scanner's core in memory.
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "device/MainDeviceCheck.h"

namespace updatedeck {
namespace {

constexpr const char* kPort = "/dev/fake-scanner";

class MainDeviceCheckTest : public testing::DeviceFixture {
  protected:
    MainDeviceCheckTest() { config.identity = {"0123456789ABCDEF", "986012345678", "PCB-7"}; }

    void Connect() {
        // The old scanner must go first. Its destructor clears the port's write hook, and a plain
        // assignment would build the new scanner, which sets the hook, before destroying the old
        // one, leaving the new scanner deaf.
        scanner.reset();
        scanner = std::make_unique<testing::InMemoryScanner>(port, config);
        port.Plug();
    }
    MainDeviceCheckResult Notify() {
        // The search for the port is a callback that reads `portFound` when it is called, so a
        // test changes what the next notification finds by setting that field.
        return PresenceDeviceCheck(link, state, [this] { return portFound; });
    }
    std::size_t Requests() const { return scanner ? scanner->Requests().size() : 0; }

    MainDeviceState state;
    std::string portFound = kPort;
};

TEST_F(MainDeviceCheckTest, OpeningReadsTheIdentityAndKeepsThePortOpen) {
    Connect();
    const MainDeviceCheckResult result = OpeningDeviceCheck(link, state);
    EXPECT_TRUE(result.deviceInfoLine);
    // The password is the first 12 of the 16 characters of the identity's first text.
    EXPECT_EQ(result.devicePassword, "0123456789AB");
    EXPECT_FALSE(result.deviceConnected) << "the opening leaves the session's flag alone";
    EXPECT_FALSE(result.replaceSerialBox);
    EXPECT_TRUE(state.deviceKnown);
    EXPECT_EQ(state.deviceSerialNo, "986012345678");
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MainDeviceCheckTest, OpeningWithoutAPortOrAnAnswer) {
    struct Case {
        const char* name;
        std::string portName;
        int silentAfter;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"no port known: no message", "", -1, {}},
        {"no answer: the port message", kPort, 0, {"InitUsbInfo\r\nInitUsbHint"}},
    };
    for (const Case& c : cases) {
        messages.clear();
        // The scanner is built from `config`, so the setting has to be made before `Connect`.
        config.silentAfter = c.silentAfter;
        Connect();
        link.SetPortName(c.portName);
        state = {};
        const MainDeviceCheckResult result = OpeningDeviceCheck(link, state);
        EXPECT_FALSE(result.deviceInfoLine) << c.name;
        EXPECT_TRUE(result.lineChanged) << c.name;
        EXPECT_FALSE(state.deviceKnown) << c.name;
        EXPECT_EQ(Shown(), c.shown) << c.name;
    }
}

TEST_F(MainDeviceCheckTest, PlugNotifyAgainAndPull) {
    Connect();
    MainDeviceCheckResult plugged = Notify();
    EXPECT_TRUE(plugged.deviceInfoLine);
    EXPECT_EQ(plugged.deviceConnected, true);
    EXPECT_TRUE(plugged.replaceSerialBox);
    EXPECT_EQ(state.deviceSerialNo, "986012345678");

    // Another device's notification while the scanner stays: no second identity read.
    const std::size_t requests = Requests();
    const MainDeviceCheckResult again = Notify();
    EXPECT_FALSE(again.lineChanged);
    EXPECT_FALSE(again.deviceConnected);
    EXPECT_EQ(Requests(), requests);

    // A pulled cable shows in two places, the broken port and the search that finds nothing, and
    // the test has to change both.
    port.Unplug();
    portFound.clear();
    // The second round starts with the device already unknown and must still give the same result,
    // `lineChanged` included.
    for (int notification = 0; notification < 2; ++notification) {
        const MainDeviceCheckResult pulled = Notify();
        EXPECT_FALSE(pulled.deviceInfoLine);
        EXPECT_TRUE(pulled.lineChanged);
        EXPECT_EQ(pulled.deviceConnected, false) << "card mode works again";
        EXPECT_FALSE(state.deviceKnown);
        EXPECT_TRUE(state.deviceSerialNo.empty());
    }
    EXPECT_TRUE(Shown().empty());
    // The check also clears the link's port name, so the old port is not kept after the device has
    // gone.
    EXPECT_EQ(link.PortName(), "");
}

TEST_F(MainDeviceCheckTest, ScannerThatDoesNotAnswerIsNotConnected) {
    // The port is still found here, unlike after a pull; only the answers are missing. The serial
    // number box must then be left as it is.
    config.silentAfter = 0;
    Connect();
    const MainDeviceCheckResult result = Notify();
    EXPECT_FALSE(result.deviceInfoLine);
    EXPECT_EQ(result.deviceConnected, false);
    EXPECT_FALSE(result.replaceSerialBox);
    EXPECT_FALSE(state.deviceKnown);
}

}  // namespace
}  // namespace updatedeck
