#include <gtest/gtest.h>

#include <filesystem>

#include "WriteLimit.h"
#include "ZipWriter.h"
#include "storage/CardInstall.h"
#include "storage/CardReadBack.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

// A card with installed software, and a diagnostic package unpacked into its root.
class CardInstall : public ::testing::Test {
  protected:
    CardInstall() {
        dir.write("card/HB2/QUENTARO.ini", "[Info]\r\n");
        dir.write("card/HB2/VEHICLES/BENZ/V10.10/BENZ.BIN", "older");
        dir.write("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN", "stale");
        package = dir.write("BENZ_V11_20_EN.zip",
                            sim::BuildZip({{"TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN", "fresh"},
                                           {"TQ_CORE/VEHICLES/BENZ/V11.20/LIST.INI", "list"}}));
    }
    UnpackResult Unpack() { return ExtractPackage(package, dir.file("card"), "UTF-8"); }

    TempDir dir;
    std::string package;
};

TEST_F(CardInstall, MergesIntoTheSoftwareFolderReadsBackAndRemovesTheTree) {
    const UnpackResult unpacked = Unpack();
    ASSERT_TRUE(unpacked.ok) << unpacked.error;
    const CardInstallResult installed = MergeIntoCardSoftware(dir.file("card"), unpacked.files);
    EXPECT_TRUE(installed.ok()) << ::testing::PrintToString(installed.copied.failures)
                                << ::testing::PrintToString(installed.readBack.failures);
    EXPECT_TRUE(installed.removed.ok());
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN"), "fresh");
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/BENZ/V11.20/LIST.INI"), "list");
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/BENZ/V10.10/BENZ.BIN"), "older");
    EXPECT_TRUE(dir.exists("card/HB2/QUENTARO.ini"));
    EXPECT_FALSE(dir.exists("card/TQ_CORE"));
}

TEST_F(CardInstall, ReadBackNamesEveryFileTheCardLost) {
    const UnpackResult unpacked = Unpack();
    ASSERT_TRUE(unpacked.ok) << unpacked.error;
    ASSERT_TRUE(MergeIntoCardSoftware(dir.file("card"), unpacked.files).ok());
    // What a card that drops writes leaves: one file cut short, one with other bytes, one gone.
    dir.write("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN", "fre");
    dir.write("card/HB2/VEHICLES/BENZ/V11.20/LIST.INI", "lisT");
    std::vector<PackedFile> files = FilesBelow(unpacked.files, "TQ_CORE/");
    files.push_back({"VEHICLES/BENZ/V11.20/GONE.BIN", 1, 0});
    const FileOpResult readBack = ReadBackFiles(dir.file("card/HB2"), files);
    ASSERT_EQ(readBack.failures.size(), 3u);
    EXPECT_NE(readBack.failures[0].find("BENZ.BIN: holds 3 bytes instead of 5"), std::string::npos);
    EXPECT_NE(readBack.failures[1].find("LIST.INI: holds other bytes"), std::string::npos);
    EXPECT_NE(readBack.failures[2].find("GONE.BIN"), std::string::npos);
}

TEST_F(CardInstall, ACardFullHalfWayKeepsItsSoftware) {
    package =
        dir.write("BIG_V1_00.zip",
                  sim::BuildZip({{"TQ_CORE/VEHICLES/BIG/V1.00/A.BIN", std::string(4000, 'a')},
                                 {"TQ_CORE/VEHICLES/BIG/V1.00/B.BIN", std::string(9000, 'b')}}));
    UnpackResult unpacked;
    {
        const testing::WriteLimit full(6000);
        unpacked = Unpack();
    }
    EXPECT_FALSE(unpacked.ok);
    EXPECT_FALSE(dir.exists("card/TQ_CORE"));
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN"), "stale");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("card")),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary folder left behind";
}

}  // namespace
}  // namespace updatedeck
