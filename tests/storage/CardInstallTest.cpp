#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "WriteLimit.h"
#include "ZipWriter.h"
#include "storage/CardInstall.h"
#include "storage/CardReadBack.h"
#include "support/SmallCard.h"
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

// A card that runs full is told apart from other write failures, in the unpack and in the
// merge alike, and keeps its software and no trace of the attempt.
TEST_F(CardInstall, ACardRunningFullIsToldApart) {
    struct Case {
        const char* what;
        std::size_t memberBytes;
        bool fileLimit;  // a per-file limit instead of a full card
        bool unpacks;
        bool noSpace;
    };
    const Case cases[] = {
        {"full while unpacking", 200000, false, false, true},
        {"full while merging", 40000, false, true, true},
        {"another write failure", 40000, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        std::filesystem::create_directory(here.file("card"));
        const testing::SmallCard card(here.file("card"), 64);
        if (!card.ok()) {
            GTEST_SKIP() << "mounting a small file system needs root";
        }
        here.write("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN", "stale");
        here.write("card/HB2/VEHICLES/BENZ/V11.20/.udtmp-k1ll3d00", "left by a killed merge");
        const std::string big =
            here.write("BIG_V1_00.zip", sim::BuildZip({{"TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN",
                                                        std::string(c.memberBytes, 'x')}}));
        UnpackResult unpacked;
        {
            const testing::WriteLimit limit(c.fileLimit ? 1000 : RLIM_INFINITY);
            unpacked = ExtractPackage(big, here.file("card"), "UTF-8");
        }
        EXPECT_EQ(unpacked.ok, c.unpacks) << unpacked.error;
        if (unpacked.ok) {
            const CardInstallResult merged =
                MergeIntoCardSoftware(here.file("card"), unpacked.files);
            EXPECT_FALSE(merged.ok());
            EXPECT_EQ(merged.copied.noSpace, c.noSpace);
            EXPECT_FALSE(here.exists("card/HB2/VEHICLES/BENZ/V11.20/.udtmp-k1ll3d00"));
        } else {
            EXPECT_EQ(unpacked.noSpace, c.noSpace);
            EXPECT_NE(unpacked.error.find(std::strerror(c.noSpace ? ENOSPC : EFBIG)),
                      std::string::npos)
                << unpacked.error;
        }
        EXPECT_EQ(here.read("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN"), "stale");
        EXPECT_FALSE(here.exists("card/TQ_CORE"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(here.file("card"))) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.starts_with(".unpack-") ||
                         (name.starts_with(".udtmp-") && name != ".udtmp-k1ll3d00"))
                << entry.path();
        }
    }
}

}  // namespace
}  // namespace updatedeck
