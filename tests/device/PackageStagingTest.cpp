// Moving firmware files into the staging folder before an upgrade.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/SessionState.h"
#include "device/PackageStaging.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class PackageStagingTest : public ::testing::Test {
  protected:
    // Sets up the scanner-connected case with one file already staged. Tests for the card case
    // switch deviceConnected off themselves.
    PackageStagingTest() : folders(UpgradeFolders::InAppDir(dir.path())) {
        session.appDir = dir.path();
        session.deviceConnected = true;
        dir.write("UpradeDataFile/SOFT.BIN@3", "software");
    }

    // Must stay declared before `folders`: members are initialised in declaration order, and the
    // constructor builds `folders` from dir.path().
    TempDir dir;
    UpgradeFolders folders;
    SessionState session;
};

TEST_F(PackageStagingTest, PackageFolderJoinsTheStagedSoftwareAndIsRemoved) {
    dir.write("DownLoadSoft/V2_UpradePackage/FW.BIN", "firmware");
    dir.write("DownLoadSoft/V2_UpradePackage/INFO.TXT", "info");
    // A file in a subfolder is not moved, so the count below is 2 and not 3; it disappears with
    // the package folder.
    dir.write("DownLoadSoft/V2_UpradePackage/sub/IGNORED", "x");
    dir.write("DownLoadSoft/V3_UpradePackage/LATER.BIN", "later");
    // The source is read-only and, after the next line, an older copy sits at the target. The move
    // has to manage both and leave the new content.
    fs::permissions(dir.file("DownLoadSoft/V2_UpradePackage/FW.BIN"), fs::perms::owner_read);
    dir.write("UpradeDataFile/FW.BIN", "old");

    const StageResult result = StagePackage(session, folders);
    EXPECT_EQ(result.moved, 2);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(dir.read("UpradeDataFile/FW.BIN"), "firmware");
    EXPECT_EQ(dir.read("UpradeDataFile/INFO.TXT"), "info");
    EXPECT_EQ(dir.read("UpradeDataFile/SOFT.BIN@3"), "software");
    EXPECT_FALSE(dir.exists("DownLoadSoft/V2_UpradePackage")) << "removed with its subfolder";
    EXPECT_TRUE(dir.exists("DownLoadSoft/V3_UpradePackage/LATER.BIN")) << "only the first";
}

TEST_F(PackageStagingTest, WithoutPackageFolderNothingMoves) {
    // This folder has files but not a package folder's name, so it must be neither picked as the
    // source nor emptied.
    dir.write("DownLoadSoft/OTHER/FW.BIN", "firmware");
    const StageResult result = StagePackage(session, folders);
    EXPECT_TRUE(result.sourceFolder.empty());
    EXPECT_EQ(result.moved, 0);
    EXPECT_TRUE(dir.exists("DownLoadSoft/OTHER/FW.BIN"));
    EXPECT_EQ(dir.read("UpradeDataFile/SOFT.BIN@3"), "software");
}

TEST_F(PackageStagingTest, WithoutScannerFirmwareGoesOnToTheCardRoot) {
    session.deviceConnected = false;
    // With no scanner connected the files come from HB2/FIRMWARE. They pass through the staging
    // folder to the card, and the file staged earlier goes along with them.
    dir.write("DownLoadSoft/HB2/FIRMWARE/FW.BIN", "firmware");
    session.cardDrive = dir.file("card");
    fs::create_directories(session.cardDrive);
    StagePackage(session, folders);
    EXPECT_EQ(dir.read("card/FW.BIN"), "firmware");
    EXPECT_EQ(dir.read("card/SOFT.BIN@3"), "software");
    EXPECT_FALSE(dir.exists("DownLoadSoft/HB2/FIRMWARE"));
    EXPECT_FALSE(dir.exists("UpradeDataFile/FW.BIN"));
}

TEST_F(PackageStagingTest, WithoutCardNothingLeavesTheStagingFolder) {
    session.deviceConnected = false;
    dir.write("DownLoadSoft/HB2/FIRMWARE/FW.BIN", "firmware");
    StagePackage(session, folders);
    EXPECT_EQ(dir.read("UpradeDataFile/FW.BIN"), "firmware");
    // cardDrive is empty in this test. Joining it with "/FW.BIN" would give a path in the file
    // system's root, so this checks that no copy is tried there.
    EXPECT_FALSE(fs::exists("/FW.BIN"));
}

}  // namespace
}  // namespace updatedeck
