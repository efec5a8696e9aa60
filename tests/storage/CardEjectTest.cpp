// Ejecting a card against a fake UDisks2 on a private bus, which stands in for the system bus
// (ctest runs this program under dbus-run-session).
#include <gtest/gtest.h>

#include <cstdlib>

#include "FakeUDisks.h"
#include "storage/CardEjector.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::FakeUDisks;

// Points the system bus address at the private bus and writes a mount table for the ejector to
// read. Without a private bus the tests are skipped, so the real system bus is never addressed.
class CardEjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::optional<std::string> address = testing::PrivateBusAddress();
        if (!address) {
            GTEST_SKIP() << testing::kNoPrivateBus;
        }
        address_ = *address;
        // Must be set before a test makes its ejector, which finds the bus through this variable.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
        // The card at a mount point with a space, as the table escapes it.
        mountInfo_ = dir_.write("mountinfo",
                                "36 25 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                "99 36 8:33 / /media/tech/TF\\040CARD rw - vfat /dev/sdz1 rw\n");
    }

    std::string address_;
    testing::TempDir dir_;
    // Path of the mount table inside dir_; its \040 is octal for 32, a space, so the ejector has
    // to unescape it to match "TF CARD".
    std::string mountInfo_;
};

TEST_F(CardEjectTest, OnlyACardOnAUDisksDriveIsOfferedAndItIsUnmountedThenPoweredOff) {
    struct Case {
        const char* what;
        FakeUDisks::Disk disk;
        const char* mountPoint;
        bool offered;
        std::vector<std::string> calls;
        bool ejected;
    };
    // An empty disk is the fake's default, a card that ejects normally. The busy card is still
    // offered, because only the attempt to unmount reveals that it is in use.
    const Case cases[] = {
        {"a card reader on USB", {}, "/media/tech/TF CARD", true, {"Unmount", "PowerOff"}, true},
        {"a folder that is no mount", {}, "/media/tech/other", false, {}, false},
        {"a device of no drive", {.onDrive = false}, "/media/tech/TF CARD", false, {}, false},
        {"a reader that cannot be powered off",
         {.canPowerOff = false},
         "/media/tech/TF CARD",
         false,
         {},
         false},
        // Never powered off while its file system stays mounted.
        {"a card still in use",
         {.unmountBusy = true},
         "/media/tech/TF CARD",
         true,
         {"Unmount"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake for each case, so its list of calls starts empty.
        FakeUDisks udisks(address_, c.disk);
        ASSERT_TRUE(udisks.Ready());
        UDisksCardEjector ejector(mountInfo_);
        EXPECT_EQ(ejector.CanEject(c.mountPoint), c.offered);
        // Called even when the card was not offered: Eject must then refuse by itself, without any
        // call to the disk. It returns an empty string on success and the reason otherwise.
        const std::string why = ejector.Eject(c.mountPoint);
        EXPECT_EQ(why.empty(), c.ejected) << why;
        EXPECT_EQ(udisks.Calls(), c.calls);
        if (c.disk.unmountBusy) {
            EXPECT_NE(why.find("target is busy"), std::string::npos) << why;
        }
    }
}

// No fake is started, so nothing answers for UDisks2 on the bus; Eject must return a reason.
TEST_F(CardEjectTest, WithoutUDisksNoCardIsOffered) {
    UDisksCardEjector ejector(mountInfo_);
    EXPECT_FALSE(ejector.CanEject("/media/tech/TF CARD"));
    EXPECT_FALSE(ejector.Eject("/media/tech/TF CARD").empty());
}

}  // namespace
}  // namespace updatedeck
