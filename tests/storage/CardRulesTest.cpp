/*
 * Checks the rules that decide whether a package fits a card: which names and file sizes a file
 * system takes, how much room the members need, and which type a mount table gives for a device.
 * NameRulesFor turns a type into flags, and FindRefusedName applies these to a listing of members.
 * The inputs are values built in memory, so no card or mount is needed.
 */
#include <gtest/gtest.h>

#include "storage/CardNameRules.h"
#include "storage/CardSpace.h"
#include "storage/MountTable.h"

namespace updatedeck {
namespace {

// The 64-bit type matters: 4 * kGiB is 2^32, which a 32-bit integer cannot hold.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Builds a listed file; the false is the folder flag, which the one folder entry below sets to
// true. The size of 1 serves cases where only the name counts.
ListedMember File(std::string path, std::uint64_t size = 1) {
    return {std::move(path), false, size};
}

// The two flags are separate because of exfat, which shares FAT's names but not its 4 GiB limit.
// The type fuseblk does not tell which format lies behind the driver, so it gets both
// restrictions.
TEST(CardNameRules, FatFamilyAndUnknownTypesGetTheRules) {
    const struct {
        const char* type;
        bool fatNames;
        bool fat32FileSize;
    } cases[] = {
        {"vfat", true, true},    {"msdos", true, true},   {"exfat", true, false},
        {"fuseblk", true, true}, {"", true, true},        {"ntfs3", true, true},
        {"ext4", false, false},  {"tmpfs", false, false}, {"btrfs", false, false},
    };
    for (const auto& c : cases) {
        const CardNameRules rules = NameRulesFor(c.type);
        EXPECT_EQ(rules.fatNames, c.fatNames) << c.type;
        EXPECT_EQ(rules.fat32FileSize, c.fat32FileSize) << c.type;
    }
}

TEST(CardNameRules, NamesACardCannotHold) {
    const struct {
        const char* what;
        std::vector<ListedMember> members;
        const char* refused;  // "" when the package fits
        const char* reason;
    } cases[] = {
        {"plain names", {File("TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN"), File("a.b c/d.e")}, "", ""},
        {"a colon", {File("TQ_CORE/A:B.BIN")}, "TQ_CORE/A:B.BIN", "the character :"},
        {"a question mark in a folder", {File("X?/a")}, "X?/a", "the character ?"},
        {"a star", {File("a*")}, "a*", "the character *"},
        {"a quote", {File("a\"b")}, "a\"b", "the character \""},
        {"angle brackets", {File("<a>")}, "<a>", "the character <"},
        {"a bar", {File("a|b")}, "a|b", "the character |"},
        {"a tab", {File("a\tb")}, "a\tb", "control character 0x09"},
        {"a delete", {File("a\x7f")}, "a\x7f", "control character 0x7F"},
        {"a dot at the end", {File("VEHICLES./a")}, "VEHICLES./a", "end in a dot or a space"},
        {"a space at the end", {File("a ")}, "a ", "end in a dot or a space"},
        {"twins in one folder",
         {File("V/a.bin"), File("V/b.bin"), File("V/A.BIN")},
         "V/A.BIN",
         "differs only in letter case from V/a.bin"},
        {"a file and a folder as twins", {File("V/data"), File("V/DATA/x")}, "V/DATA/x", "V/data"},
        {"twins beyond ASCII", {File("München/ä"), File("MÜNCHEN/x")}, "MÜNCHEN/x", "München"},
        {"the same name in two folders", {File("a/x"), File("b/X")}, "", ""},
        {"the same member twice", {File("a/x"), File("a/x")}, "", ""},
        {"4 GiB", {File("big.bin", 4 * kGiB)}, "big.bin", "4 GiB"},
        {"just below 4 GiB", {File("big.bin", 4 * kGiB - 1)}, "", ""},
    };
    const CardNameRules fat32 = NameRulesFor("vfat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refused = FindRefusedName(c.members, fat32);
        if (*c.refused == '\0') {
            EXPECT_FALSE(refused) << refused->path << ": " << refused->reason;
            continue;
        }
        // Stops the test here when nothing was refused, since the next lines dereference the
        // result.
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->path, c.refused);
        EXPECT_NE(refused->reason.find(c.reason), std::string::npos) << refused->reason;
    }
}

TEST(CardNameRules, OtherFileSystemsTakeWhatFatRefuses) {
    // Under FAT rules these would fail in several ways: a colon, twins in letter case, a dot at
    // the end and a size above 4 GiB.
    const std::vector<ListedMember> members = {File("a:b"), File("A:B"), File("x.", 5 * kGiB)};
    EXPECT_FALSE(FindRefusedName(members, NameRulesFor("ext4")));
    EXPECT_FALSE(FindRefusedName({File("x", 5 * kGiB)}, NameRulesFor("exfat")));
    EXPECT_TRUE(FindRefusedName({File("x", 5 * kGiB)}, NameRulesFor("vfat")));
}

// The sum is one cluster for the temporary folder, one for each distinct folder, and each file
// rounded up. A file of 4097 bytes takes two clusters of 4096, so 3 * 4096 in all. In the folder
// case T, T/V and T/W make three, the two small files two more, and the total is 6 * 512 = 3072
// bytes.
TEST(CardSpace, EveryFileAndFolderTakesWholeClusters) {
    const struct {
        const char* what;
        std::vector<ListedMember> members;
        std::uint64_t cluster;
        std::uint64_t needed;
    } cases[] = {
        {"nothing: the temporary folder", {}, 4096, 4096},
        {"one byte at the root", {File("a", 1)}, 4096, 2 * 4096},
        {"a cluster exactly", {File("a", 4096)}, 4096, 2 * 4096},
        {"a byte more", {File("a", 4097)}, 4096, 3 * 4096},
        {"an empty file takes none", {File("a", 0)}, 4096, 4096},
        {"folders on the way, counted once",
         {File("T/V/a", 10), File("T/V/b", 10), {"T/W", true, 0}},
         512,
         512 * (1 + 2 + 3)},
        {"large clusters", {File("a", 1), File("b", 1)}, 128 * 1024, 3 * 128 * 1024},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpaceNeeded(c.members, c.cluster), c.needed) << c.what;
    }
}

// Looking up by device number avoids comparing mount points, where the table writes a space as
// \040. Device 8:17 is mounted twice with the same type, so either line gives the right answer.
TEST(MountTable, TheTypeOfAFolderComesFromItsDeviceNumber) {
    const std::string table =
        "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "45 27 7:0 / /media/card rw,nosuid - fuseblk /dev/loop0 rw,allow_other\n"
        "46 27 8:17 / /media/SD\\040CARD rw - vfat /dev/sdb1 rw\n"
        "47 27 8:17 / /mnt/again rw - vfat /dev/sdb1 rw\n";
    EXPECT_EQ(MountTypeOf(table, 7, 0), "fuseblk");
    EXPECT_EQ(MountTypeOf(table, 8, 17), "vfat");
    EXPECT_EQ(MountTypeOf(table, 8, 1), "ext4");
    EXPECT_EQ(MountTypeOf(table, 8, 2), "");
}

}  // namespace
}  // namespace updatedeck
