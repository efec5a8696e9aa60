/*
 * Checks which mounts are offered as removable drives, using a made-up machine in place of the
 * real one. Tests add disks and mounts to FakeMachine, and Find passes its mount table and sys
 * folder to FindRemovableDrives. The last test feeds text straight to the mount table parser.
 */
#include <gtest/gtest.h>

#include "FakeMachine.h"
#include "storage/MountTable.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {
namespace {

using testing::FakeMachine;
using Bus = FakeMachine::Bus;
using Drives = std::vector<std::string>;

class RemovableDrives : public ::testing::Test {
  protected:
    DriveListResult Find() const {
        return FindRemovableDrives(machine.mountInfo(), machine.sysRoot());
    }
    FakeMachine machine;
};

TEST_F(RemovableDrives, ListsRemovableAndUsbMountsSortedAndLeavesTheRestOut) {
    machine.AddDisk("sda", false, Bus::Pci, "sda1");
    machine.AddDisk("sdb", false, Bus::Usb, "sdb1");  // a USB card reader that says "fixed"
    machine.AddDisk("mmcblk0", true, Bus::Pci, "mmcblk0p1");
    machine.AddDisk("loop0", false, Bus::Virtual);
    // It is both removable and on USB, so only the optical mark can keep it off the list.
    machine.AddDisk("sr0", true, Bus::Usb);
    machine.MarkOptical("sr0");
    const std::string zeta = machine.Folder("zeta");
    const std::string spaced = machine.Folder("my card");
    machine.Mount("8:1", "/", "/", "ext4", "/dev/sda1");
    machine.Mount("179:1", "/", zeta, "vfat", "/dev/mmcblk0p1");
    machine.Mount("0:50", "/", machine.Folder("share"), "nfs4", "server:/export");
    machine.Mount("7:0", "/", machine.Folder("snap"), "squashfs", "/dev/loop0");
    machine.Mount("11:0", "/", machine.Folder("dvd"), "iso9660", "/dev/sr0");
    machine.Mount("0:26", "/", machine.Folder("tmp"), "tmpfs", "tmpfs");
    machine.Mount("8:17", "/", spaced, "exfat", "/dev/sdb1");

    const DriveListResult result = Find();
    EXPECT_TRUE(result.ok);
    // The expected order is by path: "my card" was mounted last but comes before "zeta".
    EXPECT_EQ(result.drives, (Drives{spaced, zeta}));
}

TEST_F(RemovableDrives, OffersEachCardOnceAtTheMountThatShowsIt) {
    machine.AddDisk("sdc", true, Bus::Usb);  // a stick formatted without partitions
    machine.AddDisk("sdd", true, Bus::Usb, "sdd1");
    const std::string second = machine.Folder("b-second");
    const std::string first = machine.Folder("a-first");
    const std::string hidden = machine.Folder("hidden");
    // Both full mounts share device number 8:32 and so count as one card. The one expected is
    // a-first, although b-second was mounted earlier.
    machine.Mount("8:32", "/", second, "vfat", "/dev/sdc");
    machine.Mount("8:32", "/", first, "vfat", "/dev/sdc");  // the same card again
    machine.Mount("8:32", "/HB2", machine.Folder("bind"), "vfat",
                  "/dev/sdc");  // one of its folders
    machine.Mount("8:49", "/", hidden, "vfat", "/dev/sdd1");
    // The later mount covers the card at the same path, so opening that folder would show the
    // tmpfs and not the card.
    machine.Mount("0:40", "/", hidden, "tmpfs", "tmpfs");  // mounted over the card

    EXPECT_EQ(Find().drives, (Drives{first}));
}

TEST_F(RemovableDrives, NoDriveAndNoTable) {
    machine.AddDisk("sda", false, Bus::Pci, "sda1");
    machine.Mount("8:1", "/", "/", "ext4", "/dev/sda1");
    const DriveListResult none = Find();
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.drives.empty());

    // A table that cannot be read is a failure naming its path, unlike a readable table without
    // drives, which is a success with an empty list.
    const DriveListResult unreadable =
        FindRemovableDrives(machine.dir.file("missing"), machine.sysRoot());
    EXPECT_FALSE(unreadable.ok);
    EXPECT_NE(unreadable.error.find("missing"), std::string::npos);
    EXPECT_TRUE(unreadable.drives.empty());
}

TEST(MountTable, DecodesEscapesAndOptionalFields) {
    // The number of optional fields before the lone dash varies, here two, so the type and source
    // must be found from the dash. Escapes are octal: \040 is a space and \134 a backslash.
    const auto entry = ParseMountLine(
        "36 35 8:17 / /media/a\\040b\\134c rw,nosuid shared:7 master:1 - vfat /dev/sdb1 rw");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->mountPoint, "/media/a b\\c");
    EXPECT_EQ(entry->deviceNumber, "8:17");
    EXPECT_EQ(entry->fsType, "vfat");
    EXPECT_EQ(entry->source, "/dev/sdb1");
    // Without the dash there is no type or source, so the line gives no entry.
    EXPECT_FALSE(ParseMountLine("36 35 8:17 / /media/a rw shared:7"));
    // An escape needs three digits; a shorter one stays as written.
    EXPECT_EQ(DecodeMountField("tail\\04"), "tail\\04");
    EXPECT_EQ(ParseMountInfo("garbage\n36 35 8:17 / /m rw - vfat /dev/sdb1 rw\n\n").size(), 1u);
}

}  // namespace
}  // namespace updatedeck
