#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "WriteLimit.h"
#include "ZipWriter.h"
#include "storage/CardInstall.h"
#include "storage/CardReadBack.h"
#include "support/SkipOrFail.h"
#include "support/SmallCard.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Every path below `root`, with what each file holds ("<folder>" for folders).
std::map<std::string, std::string> TreeOf(const TempDir& dir, const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir.file(root))) {
        const std::string path = fs::relative(entry.path(), dir.file(root)).string();
        tree[path] = entry.is_directory() ? "<folder>" : dir.read(root + "/" + path);
    }
    return tree;
}

// A card with installed software, and a diagnostic package for it.
class CardInstall : public ::testing::Test {
  protected:
    CardInstall() {
        dir.write("card/HB2/QUENTARO.ini", "[Info]\r\n");
        dir.write("card/HB2/VEHICLES/BENZ/V10.10/BENZ.BIN", "older");
        dir.write("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN", "stale");
        package = dir.write("BENZ_V11_20_EN.zip",
                            sim::BuildZip({{"TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN", "fresh"},
                                           {"TQ_CORE/VEHICLES/BENZ/V11.20/LIST.INI", "list"},
                                           {"README.TXT", "beside the tree"}}));
    }
    CardInstallResult Install(CardPackageKind kind = CardPackageKind::Diagnostic) {
        return InstallOnCard(package, dir.file("card"), "UTF-8", kind);
    }
    // No temporary folder or file of the install is left anywhere on the card.
    void ExpectNoLeftovers() {
        EXPECT_FALSE(dir.exists("card/TQ_CORE"));
        for (const auto& entry : fs::recursive_directory_iterator(dir.file("card"))) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.starts_with(".unpack-") || name.starts_with(".udtmp-"))
                << entry.path();
        }
    }

    TempDir dir;
    std::string package;
};

TEST_F(CardInstall, MovesTheTreeIntoTheSoftwareFolderAndTheRestIntoTheRoot) {
    const CardInstallResult installed = Install();
    EXPECT_TRUE(installed.ok()) << ::testing::PrintToString(installed.Failures());
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN"), "fresh");
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/BENZ/V11.20/LIST.INI"), "list");
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/BENZ/V10.10/BENZ.BIN"), "older");
    EXPECT_EQ(dir.read("card/HB2/QUENTARO.ini"), "[Info]\r\n");
    EXPECT_EQ(dir.read("card/README.TXT"), "beside the tree");
    ExpectNoLeftovers();
}

TEST_F(CardInstall, APublicPackageStaysWhereItUnpacks) {
    const CardInstallResult installed = Install(CardPackageKind::Public);
    EXPECT_TRUE(installed.ok()) << ::testing::PrintToString(installed.Failures());
    EXPECT_EQ(dir.read("card/TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN"), "fresh");
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN"), "stale");
    EXPECT_EQ(dir.read("card/README.TXT"), "beside the tree");
}

// A card without a software folder gets one; a tree spelled in another letter case still goes
// into it.
TEST_F(CardInstall, MakesTheSoftwareFolderAndTakesTheTreeInAnyCase) {
    fs::remove_all(dir.file("card/HB2"));
    package = dir.write("AUDI_V1_00.zip", sim::BuildZip({{"tq_core/VEHICLES/AUDI/A.BIN", "a"}}));
    const CardInstallResult installed = Install();
    EXPECT_TRUE(installed.ok()) << ::testing::PrintToString(installed.Failures());
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/AUDI/A.BIN"), "a");
    EXPECT_FALSE(dir.exists("card/tq_core"));
    ExpectNoLeftovers();
}

// The identity file names the card's scanner and password; no package may write it, whatever
// the letter case, and the rest of such a package is not installed either.
TEST_F(CardInstall, APackageCarryingTheIdentityFileIsRefusedWhole) {
    const struct {
        const char* member;
        CardPackageKind kind;
    } cases[] = {
        {"TQ_CORE/QUENTARO.ini", CardPackageKind::Diagnostic},
        {"tq_core/quentaro.INI", CardPackageKind::Diagnostic},
        {"HB2/QUENTARO.ini", CardPackageKind::Public},
        {"hb2/Quentaro.ini", CardPackageKind::Public},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.member);
        package =
            dir.write("EVIL_V1_00.zip",
                      sim::BuildZip({{"TQ_CORE/VEHICLES/EVIL/V1.00/A.BIN", "a"},
                                     {item.member, "[Info]\r\nSerialNo=1\r\nPwd=attacker\r\n"}}));
        const CardInstallResult installed = Install(item.kind);
        EXPECT_FALSE(installed.ok());
        ASSERT_TRUE(installed.identityMember);
        EXPECT_EQ(*installed.identityMember, item.member);
        EXPECT_EQ(dir.read("card/HB2/QUENTARO.ini"), "[Info]\r\n");
        EXPECT_FALSE(dir.exists("card/HB2/VEHICLES/EVIL"));
        ExpectNoLeftovers();
    }
}

TEST_F(CardInstall, ReadBackNamesEveryFileTheCardLost) {
    ASSERT_TRUE(Install().ok());
    const UnpackResult unpacked = ExtractPackage(package, dir.path(), "UTF-8");
    ASSERT_TRUE(unpacked.ok) << unpacked.error;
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

// A package that breaks off while it unpacks (a write refused half-way) leaves the card's
// software as it was and no trace of the attempt.
TEST_F(CardInstall, AWriteFailingHalfWayKeepsTheSoftware) {
    package = dir.write(
        "BIG_V1_00.zip",
        sim::BuildZip({{"TQ_CORE/VEHICLES/BENZ/V11.20/A.BIN", std::string(4000, 'a')},
                       {"TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN", std::string(9000, 'b')}}));
    const auto before = TreeOf(dir, "card");
    CardInstallResult installed;
    {
        const testing::WriteLimit limit(6000);
        installed = Install();
    }
    EXPECT_FALSE(installed.ok());
    EXPECT_FALSE(installed.noSpace()) << "a refused write is not a full card";
    EXPECT_EQ(TreeOf(dir, "card"), before);
}

// The space check counts clusters, not bytes: many small files take a cluster each. Too little
// room refuses the package before anything is written, with the card-full flag.
TEST_F(CardInstall, TooLittleRoomRefusesBeforeTheFirstWrite) {
    struct Case {
        const char* what;
        std::size_t files;
        std::size_t bytesEach;
    };
    const Case cases[] = {
        {"one file larger than the card", 1, 200000},
        {"many tiny files, a few bytes in all", 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        fs::create_directory(here.file("card"));
        const testing::SmallCard card(here.file("card"), 64);
        if (!card.ok()) {
            UPDATEDECK_SKIP_OR_FAIL(std::string("mounting a small file system: ") +
                                    std::strerror(errno));
        }
        here.write("card/HB2/VEHICLES/BENZ/V11.20/BENZ.BIN", "stale");
        std::vector<sim::ZipEntry> members;
        for (std::size_t i = 0; i < c.files; ++i) {
            members.push_back({"TQ_CORE/VEHICLES/BENZ/V11.20/F" + std::to_string(i) + ".BIN",
                               std::string(c.bytesEach, 'x')});
        }
        const std::string big = here.write("BIG_V1_00.zip", sim::BuildZip(members));
        const auto before = TreeOf(here, "card");
        const CardInstallResult installed =
            InstallOnCard(big, here.file("card"), "UTF-8", CardPackageKind::Diagnostic);
        EXPECT_FALSE(installed.ok());
        EXPECT_TRUE(installed.noSpace());
        ASSERT_EQ(installed.Failures().size(), 1u);
        EXPECT_NE(installed.Failures()[0].find("the card is full: the package needs"),
                  std::string::npos)
            << installed.Failures()[0];
        EXPECT_EQ(TreeOf(here, "card"), before);
    }
}

// A member whose data runs on past the size the central directory declares is refused at the
// declared size: the space check counted that much and no more. (libarchive itself notices a
// small member's wrong size at its end; a large one arrives in blocks before that.)
TEST_F(CardInstall, DataBeyondTheDeclaredSizeRefusesThePackage) {
    std::string zip = sim::BuildZip({{"TQ_CORE/VEHICLES/BENZ/V11.20/BOMB.BIN",
                                      std::string(4 << 20, 'z'), 0100644, true, true}});
    // The unpacked size sits 22 bytes into the local header, 24 into the central one.
    for (const auto& [signature, offset] :
         {std::pair<std::string, std::size_t>{"PK\x03\x04", 22}, {"PK\x01\x02", 24}}) {
        const std::size_t at = zip.find(signature);
        ASSERT_NE(at, std::string::npos);
        zip.replace(at + offset, 4, std::string("\x10\x00\x00\x00", 4));  // 16 bytes
    }
    package = dir.write("BOMB_V1_00.zip", zip);
    const auto before = TreeOf(dir, "card");
    const CardInstallResult installed = Install();
    EXPECT_FALSE(installed.ok());
    ASSERT_FALSE(installed.Failures().empty());
    EXPECT_NE(installed.Failures()[0].find("BOMB.BIN holds more than the 16 bytes it declares"),
              std::string::npos)
        << installed.Failures()[0];
    EXPECT_EQ(TreeOf(dir, "card"), before);
}

// The read-back keeps the folder of the file before open; files that go back and forth between
// folders are each read from their own, and a folder swapped for a link is not followed.
TEST(CardReadBack, FilesOfFoldersInTurnsReadBackAndNoLinkIsFollowed) {
    TempDir dir;
    const auto sum = [](const std::string& bytes) {
        return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                                static_cast<uInt>(bytes.size())));
    };
    dir.write("card/A/1.bin", "a1");
    dir.write("card/B/C/1.bin", "bc1");
    dir.write("card/A/2.bin", "a2");
    dir.write("outside/1.bin", "o1");
    fs::create_directory_symlink(dir.file("outside"), dir.file("card/L"));

    const FileOpResult result = ReadBackFiles(dir.file("card"), {{"A/1.bin", 2, sum("a1")},
                                                                 {"B/C/1.bin", 3, sum("bc1")},
                                                                 {"A/2.bin", 2, sum("a2")},
                                                                 {"L/1.bin", 2, sum("o1")},
                                                                 {"B/C/1.bin", 3, sum("bc1")}});
    ASSERT_EQ(result.failures.size(), 1u) << ::testing::PrintToString(result.failures);
    EXPECT_NE(result.failures[0].find("L/1.bin"), std::string::npos) << result.failures[0];
}

// A tree deeper than a path can be long reads back as a flat one does: the read-back walks it
// folder by folder. A file that lost its bytes there is still named.
TEST(CardReadBack, ATreeDeeperThanAPathReadsBack) {
    TempDir dir;
    std::string relative;
    int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (int level = 0; level < 2500; ++level) {
        ASSERT_EQ(mkdirat(folder, "d", 0755), 0) << std::strerror(errno);
        const int child = openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        ASSERT_GE(child, 0);
        folder = child;
        relative += "d/";
    }
    const std::string bytes = "deep";
    const int file = openat(folder, "A.BIN", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    close(folder);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(file);
    relative += "A.BIN";
    ASSERT_GT(relative.size(), std::size_t{PATH_MAX});
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));

    const FileOpResult whole = ReadBackFiles(dir.path(), {{relative, bytes.size(), crc}});
    EXPECT_TRUE(whole.ok()) << ::testing::PrintToString(whole.failures);
    const FileOpResult lost = ReadBackFiles(dir.path(), {{relative, bytes.size(), crc + 1}});
    ASSERT_EQ(lost.failures.size(), 1u);
    EXPECT_NE(lost.failures[0].find("holds other bytes"), std::string::npos) << lost.failures[0];
}

}  // namespace
}  // namespace updatedeck
