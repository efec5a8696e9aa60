// Identity and version reads, the handshake and the preparation of download mode, against the
// virtual scanner's core in memory.
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "device/DeviceCommands.h"

namespace updatedeck {
namespace {

using namespace std::chrono_literals;

class DeviceCommandsTest : public testing::DeviceFixture {};

TEST_F(DeviceCommandsTest, IdentityAndVersionTexts) {
    config.identity = {"0123456789ABCDEF", "986012345678", "PCB-7"};
    Plug();
    // The scanner is built from config inside Plug(), so the identity has to be set before that
    // call.
    const auto identity = ReadDeviceIdentity(link);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->id, "0123456789ABCDEF");
    EXPECT_EQ(identity->sn, "986012345678");
    EXPECT_EQ(identity->pcb, "PCB-7");
    EXPECT_EQ(identity->date, "") << "a three-field answer leaves date and type empty";
    EXPECT_EQ(identity->type, "");
    const auto versions = ReadVersionInfo(link);
    ASSERT_TRUE(versions);
    // Entries 0 and 3 of the configured version texts must come out as boot and product, which
    // pins the order of the fields in the answer.
    EXPECT_EQ(versions->boot, config.versions[0]);
    EXPECT_EQ(versions->product, config.versions[3]);
}

TEST_F(DeviceCommandsTest, IdentityFailsWithoutAnswerOrWithAnotherAnswer) {
    config.silentAfter = 0;
    Plug();
    EXPECT_FALSE(ReadDeviceIdentity(link));
    // The fake clock starts at zero and moves only when something waits on it, so a second attempt
    // would show up here as extra time.
    EXPECT_EQ(clock.Elapsed(), 15000ms) << "one request, its full time-out";
    EXPECT_TRUE(Shown().empty()) << "the caller decides what to show";
}

TEST_F(DeviceCommandsTest, HandshakeResults) {
    struct Case {
        const char* what;
        std::uint16_t wrongStatusFor;
        int silentAfter;
        bool unplugged;
        int expected;
    };
    // In these rows 0 for wrongStatusFor names no command and -1 for silentAfter means the scanner
    // keeps answering, while 0 silences it from the first request. 0x2503 is the pair 25 03 that
    // RequestsOf takes as two bytes.
    const Case cases[] = {
        {"both steps answered", 0, -1, false, kHandshakeOk},
        {"no answer to the first step", 0, 0, false, kHandshakeNoAnswer},
        {"non-zero status of the second step", 0x2503, -1, false, kHandshakeRefused},
        {"port gone and not reopened", 0, -1, true, kHandshakeReopenFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config.wrongStatusFor = c.wrongStatusFor;
        config.wrongStatusTimes = -1;
        config.silentAfter = c.silentAfter;
        Plug();
        if (c.unplugged) {
            // Pulled only after Plug() has opened the link, so the handshake meets a port that
            // breaks while in use and whose reopening fails.
            port.Unplug();
        }
        EXPECT_EQ(Handshake(link), c.expected);
    }
}

TEST_F(DeviceCommandsTest, ReadyDeviceNeedsOneModeQuery) {
    Plug();
    EXPECT_TRUE(PrepareDownloadMode(link));
    EXPECT_EQ(scanner->Requests().size(), 1u);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DeviceCommandsTest, DeviceInTheOtherModeIsSwitchedByEachMethod) {
    // Each pass plugs in a new scanner, so the request counts start again at zero. The reset
    // counter belongs to the fixture and has to be cleared by hand.
    for (std::uint8_t method : {0, 1, 2}) {
        SCOPED_TRACE(static_cast<int>(method));
        config.modeStatus = 1;
        config.switchMethod = method;
        resets = 0;
        Plug();
        EXPECT_TRUE(PrepareDownloadMode(link));
        EXPECT_EQ(scanner->RequestsOf(0x24, 0x07).size(), 1u);
        EXPECT_EQ(scanner->RequestsOf(0x25, 0x03).size(), 1u) << "handshake before the switch";
        EXPECT_EQ(resets, method == 1 ? 1 : 0) << "re-attaching devices get the reset script";
        EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(DeviceCommandsTest, RefusedSwitchOrSilentDeviceShowUpgradeFail) {
    config.modeStatus = 1;
    config.wrongStatusFor = 0x2407;
    config.wrongStatusTimes = -1;
    Plug();
    EXPECT_FALSE(PrepareDownloadMode(link));
    EXPECT_EQ(Shown(), std::vector<std::string>{"UpgradeFail"});

    messages.clear();
    config = {};
    // Resetting config also drops the store folder, so it is set again, to a new folder that holds
    // nothing from the first scanner.
    config.storeDir = dir.file("store2");
    config.silentAfter = 0;
    Plug();
    EXPECT_FALSE(PrepareDownloadMode(link));
    EXPECT_EQ(Shown(), std::vector<std::string>{"UpgradeFail"});
    EXPECT_EQ(scanner->Requests().size(), 10u) << "5 until an answer, 5 more for 61 14";
}

TEST_F(DeviceCommandsTest, LostPortShowsThePortMessageOnceAndStopsAsking) {
    Plug();
    port.Unplug();
    EXPECT_FALSE(ReadDeviceIdentity(link));
    EXPECT_FALSE(ReadVersionInfo(link));
    EXPECT_EQ(Shown(), std::vector<std::string>{"InitUsbInfo\r\nInitUsbHint"});
    // Plug() only lets opens succeed again. The port stays broken until OpenDeviceLink() opens it,
    // which is why both calls are needed before the next read.
    port.Plug();
    ASSERT_TRUE(link.OpenDeviceLink());
    EXPECT_TRUE(ReadDeviceIdentity(link)) << "a reopened link works again";
}

}  // namespace
}  // namespace updatedeck
