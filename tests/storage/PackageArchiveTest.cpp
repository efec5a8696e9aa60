/*
 * Builds zip packages in memory, unpacks them onto a folder standing for a card, and checks what
 * is on disk afterwards. The fixture fills a temporary folder with an installed card and an
 * outside folder, and takes a listing of the card. Tests pass members through Package, which
 * writes the zip beside the card, and Unpack, which calls ExtractPackage. An accepted package is
 * checked by contents, sizes and CRCs, a refused one by comparing the card with the listing taken
 * before it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "ZipWriter.h"
#include "app/TextCodec.h"
#include "storage/PackageArchive.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using sim::BuildZip;
using sim::ZipEntry;
using testing::TempDir;

// Gives files, folders and links as sorted paths relative to `folder`, since the iterator promises
// no order. Links to folders are listed but not entered, so a link left on the card shows up as
// one extra name.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Has the path of the "old a" file the fixture installs, so unpacking it changes bytes but adds no
// name: only reading the file tells whether a refused package was undone.
const ZipEntry kGoodFile{"TQ_CORE/VEHICLES/BENZ/V11.20/a.bin", "new a"};

// A card that already holds installed software, with an outside folder beside it that no
// package may reach.
class PackageArchive : public ::testing::Test {
  protected:
    PackageArchive() {
        dir.write("card/HB2/old.bin", "installed");
        dir.write("card/TQ_CORE/VEHICLES/BENZ/V11.20/a.bin", "old a");
        dir.write("outside/keep.txt", "keep");
        before = Listing(dir.file("card"));
    }
    // Non-empty `bytes` are written as they are and `entries` are ignored, which is how damaged
    // archives get in. Each call overwrites the same package.zip, so the folder beside the card
    // never gathers more than one.
    std::string Package(const std::vector<ZipEntry>& entries, std::string bytes = {}) {
        return dir.write("package.zip", bytes.empty() ? BuildZip(entries) : bytes);
    }
    UnpackResult Unpack(const std::string& package, const std::string& codePage = "UTF-8") {
        return ExtractPackage(package, dir.file("card"), codePage);
    }
    // Needs a package written first, because package.zip is part of the count at the end.
    void ExpectCardAsBefore() {
        EXPECT_EQ(Listing(dir.file("card")), before);
        EXPECT_EQ(dir.read("card/TQ_CORE/VEHICLES/BENZ/V11.20/a.bin"), "old a");
        EXPECT_EQ(Listing(dir.file("outside")), std::vector<std::string>{"keep.txt"});
        // The 4 are the entries outside the card's own listing: card, outside, outside/keep.txt
        // and package.zip. A stray file or temporary folder next to them makes it 5.
        EXPECT_EQ(Listing(dir.path()).size(), Listing(dir.file("card")).size() + 4)
            << "something was written beside the card";
    }

    TempDir dir;
    std::vector<std::string> before;
};

TEST_F(PackageArchive, UnpacksMergesAndReportsEveryFile) {
    const std::string data(300000, 'x');
    const auto result =
        Unpack(Package({{"TQ_CORE/", "", 040755},
                        kGoodFile,
                        {"TQ_CORE/VEHICLES/BENZ/V11.20/big.bin", data, 0100755, true, true},
                        {"HB2/FIRMWARE/fw.bin", "fw"}}));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(dir.read("card/TQ_CORE/VEHICLES/BENZ/V11.20/a.bin"), "new a");
    EXPECT_EQ(dir.read("card/TQ_CORE/VEHICLES/BENZ/V11.20/big.bin"), data);
    EXPECT_EQ(dir.read("card/HB2/FIRMWARE/fw.bin"), "fw");
    EXPECT_EQ(dir.read("card/HB2/old.bin"), "installed");
    // The 3 new names are big.bin, the folder HB2/FIRMWARE and fw.bin in it; a.bin replaces a file
    // already listed.
    EXPECT_EQ(Listing(dir.file("card")).size(), before.size() + 3) << "no temporary folder left";
    // The folder member is not reported. fw.bin came last in the package but is expected at index
    // 0, with a.bin and big.bin after it, so the report follows path order and not member order.
    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_EQ(result.files[1].path, "TQ_CORE/VEHICLES/BENZ/V11.20/a.bin");
    EXPECT_EQ(result.files[2].size, data.size());
    EXPECT_EQ(result.files[2].crc,
              crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

TEST_F(PackageArchive, RefusesWhatWouldLeaveTheTargetOrIsNotAPlainFile) {
    const std::string absolute = dir.file("outside/escaped.txt");
    struct Case {
        const char* what;
        ZipEntry evil;
    };
    // Each path aims at a place that exists, so a write that got through would succeed and be
    // seen: from the card, ../outside is the fixture's own outside folder. The leading digits of
    // the modes are the Unix file type: 012 a link, 02 a character device, 06 a block device.
    const Case cases[] = {
        {"zip slip", {"../outside/escaped.txt", "x"}},
        {"slip inside a path", {"TQ_CORE/../../outside/escaped.txt", "x"}},
        {"slip with backslashes", {"TQ_CORE\\..\\..\\outside\\escaped.txt", "x"}},
        {"absolute path", {absolute, "x"}},
        {"symbolic link out", {"TQ_CORE/link", "../../outside", 0120777}},
        {"symbolic link inside", {"TQ_CORE/link", "VEHICLES", 0120777}},
        {"character device", {"TQ_CORE/tty", "", 020644}},
        {"block device", {"TQ_CORE/sda", "", 060644}},
    };
    // The third member lies below the name the link cases use. Were such a link made and followed,
    // this file would be written through it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The good member comes first, so a refusal half-way must undo it.
        const auto result =
            Unpack(Package({kGoodFile, c.evil, {"TQ_CORE/link/escaped.txt", "through"}}));
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        ExpectCardAsBefore();
    }
}

// Members are written relative to the folder of the member before; one that turns back to an
// earlier folder, or meets a name already taken, must land as the package says or refuse it.
TEST_F(PackageArchive, MembersMeetingEarlierNamesLandWholeOrRefuseThePackage) {
    struct Case {
        const char* what;
        std::vector<ZipEntry> members;
        std::map<std::string, std::string> expected;  // on the card afterwards; empty: refused
    };
    // Ends with 40 nested "d" folders in `deep` and the first 36 of them in `lessDeep`, so the
    // second member goes back up four levels and the third down again.
    std::string deep = "TQ_CORE/", lessDeep;
    for (int level = 0; level < 40; ++level) {
        deep += "d/";
        lessDeep = level == 35 ? deep : lessDeep;
    }
    const Case cases[] = {
        {"folders in turns, deeper than the folders kept open",
         {{deep + "1.bin", "1"}, {lessDeep + "2.bin", "2"}, {deep + "3.bin", "3"}},
         {{deep + "1.bin", "1"}, {lessDeep + "2.bin", "2"}, {deep + "3.bin", "3"}}},
        {"folders in turns",
         {{"TQ_CORE/A/1.bin", "a1"}, {"TQ_CORE/B/1.bin", "b1"}, {"TQ_CORE/A/2.bin", "a2"}},
         {{"TQ_CORE/A/1.bin", "a1"}, {"TQ_CORE/B/1.bin", "b1"}, {"TQ_CORE/A/2.bin", "a2"}}},
        {"the same file twice",
         {{"TQ_CORE/A/1.bin", "first, longer"}, {"TQ_CORE/A/1.bin", "second"}},
         {{"TQ_CORE/A/1.bin", "second"}}},
        {"a folder below a file", {{"TQ_CORE/A", "file"}, {"TQ_CORE/A/1.bin", "below"}}, {}},
        {"a file over a folder", {{"TQ_CORE/A/", "", 040755}, {"TQ_CORE/A", "file"}}, {}},
    };
    // The cases share one card, so later ones meet the files and folders that earlier accepted
    // ones left there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = Unpack(Package(c.members));
        if (c.expected.empty()) {
            EXPECT_FALSE(result.ok);
            ExpectCardAsBefore();
            continue;
        }
        ASSERT_TRUE(result.ok) << result.error;
        // For the file given twice this expects one report, not two, with the size and CRC of the
        // second text. That text is shorter than the first, so a leftover tail would show.
        ASSERT_EQ(result.files.size(), c.expected.size());
        for (const PackedFile& file : result.files) {
            const std::string& bytes = c.expected.at(file.path);
            EXPECT_EQ(dir.read("card/" + file.path), bytes);
            EXPECT_EQ(file.size, bytes.size());
            EXPECT_EQ(file.crc,
                      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
        }
        // An accepted package adds names to the card; without a new listing the refused cases
        // after it would fail in ExpectCardAsBefore.
        before = Listing(dir.file("card"));
    }
}

TEST_F(PackageArchive, OtherSpecialMembersArriveAsPlainFiles) {
    // The zip reader itself keeps only folders and links among the Unix file types.
    const auto result = Unpack(Package({{"TQ_CORE/fifo", "", 010644}}));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("card/TQ_CORE/fifo"))));
}

TEST_F(PackageArchive, DamagedPackagesLeaveTheCardAsItWas) {
    const std::string whole = BuildZip({kGoodFile, {"TQ_CORE/b.bin", std::string(5000, 'b')}});
    std::string flipped = whole;
    // Finding "bbbb" relies on this member's data lying uncompressed in the archive. The change
    // keeps every length as it was, so only the checksum can tell.
    flipped[whole.find("bbbb")] = 'c';
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated in the second member", whole.substr(0, whole.find("bbbb") + 100)},
        {"truncated in the directory", whole.substr(0, whole.size() - 10)},
        {"a byte changed", flipped},
        {"not a zip", "just some text, no archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = Unpack(Package({}, c.bytes));
        EXPECT_FALSE(result.ok);
        ExpectCardAsBefore();
    }
    EXPECT_FALSE(Unpack(dir.file("missing.zip")).ok);
}

// What a process ended in the middle of unpacking leaves: its temporary folder, half filled.
TEST_F(PackageArchive, LeftoversOfEndedExtractionsAreDeletedAndNothingElse) {
    // Only the first of these is a folder with a fitting name, six letters or digits after the
    // dash. The others each miss one condition: too short a name, a file, and a link whose target
    // must keep its contents.
    dir.write("card/.unpack-a1B2c3/TQ_CORE/VEHICLES/BENZ/V11.20/a.bin", "half");
    dir.write("card/.unpack-x/keep.bin", "not ours: the name is not one of ours");
    dir.write("card/.unpack-abcdef", "a file, not a folder");
    fs::create_directory_symlink(dir.file("outside"), dir.file("card/.unpack-link00"));

    EXPECT_TRUE(DeleteUnpackLeftovers(dir.file("card")).ok());
    EXPECT_FALSE(dir.exists("card/.unpack-a1B2c3"));
    EXPECT_TRUE(dir.exists("card/.unpack-x/keep.bin"));
    EXPECT_TRUE(dir.exists("card/.unpack-abcdef"));
    EXPECT_TRUE(dir.exists("outside/keep.txt")) << "a link was followed";
    EXPECT_EQ(dir.read("card/TQ_CORE/VEHICLES/BENZ/V11.20/a.bin"), "old a");
}

TEST_F(PackageArchive, DecodesNamesByTheirFlagElseByTheCodePage) {
    const std::string gbkName = ConvertCodePage("TQ_CORE/奔驰/说明.txt", "UTF-8", "GBK", "?");
    // Had the conversion changed nothing, the first member would prove nothing about code pages.
    ASSERT_NE(gbkName, "TQ_CORE/奔驰/说明.txt");
    // The last value of each member says whether its name is flagged as UTF-8. The second must
    // come out right although GBK is the code page given.
    const auto result = Unpack(Package({{gbkName, "gbk", 0100644, false},
                                        {"TQ_CORE/宝马/说明.txt", "utf8", 0100644, true}}),
                               "GBK");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(dir.read("card/TQ_CORE/奔驰/说明.txt"), "gbk");
    EXPECT_EQ(dir.read("card/TQ_CORE/宝马/说明.txt"), "utf8");
}

}  // namespace
}  // namespace updatedeck
