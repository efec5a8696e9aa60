#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "ZipWriter.h"
#include "storage/CardInstall.h"
#include "support/ExfatCard.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every path below `root` with its bytes ("<folder>" for a folder), as the card spells it.
std::map<std::string, std::string> TreeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        tree[fs::relative(entry.path(), root).string()] =
            entry.is_directory() ? "<folder>" : ReadFile(entry.path());
    }
    return tree;
}

// Installs onto a real exFAT file system (an SD card's), where names are checked, letter case
// is ignored and a rename is the FUSE driver's.
class ExfatInstall : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!card.ok()) {
            UPDATEDECK_SKIP_OR_FAIL(card.whyNot());
        }
    }
    std::string Package(const std::vector<sim::ZipEntry>& members) {
        return dir.write("PACKAGE_V1_00.zip", sim::BuildZip(members));
    }
    CardInstallResult Install(const std::string& package) {
        return InstallOnCard(package, card.root(), "UTF-8", CardPackageKind::Diagnostic);
    }
    void Put(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(card.root() + "/" + path).parent_path());
        std::ofstream(card.root() + "/" + path, std::ios::binary) << bytes;
    }

    testing::ExfatCard card{24};
    testing::TempDir dir;
};

// The scanner's folder ends up holding the package, whatever letter case the card's earlier
// folders and files were written in; files the package does not hold stay.
TEST_F(ExfatInstall, TheSoftwareFolderEndsUpHoldingThePackage) {
    Put("hb2/vehicles/benz/V11.20/benz.bin", "stale");
    Put("hb2/vehicles/benz/V10.10/BENZ.BIN", "older");
    std::vector<sim::ZipEntry> members;
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 12; ++i) {
        const std::string path = "VEHICLES/BENZ/V11.20/" + std::string(i % 3 ? "DATA/" : "") + "F" +
                                 std::to_string(i) + ".BIN";
        const std::string bytes(static_cast<std::size_t>(i) * 37 * 1024 + i, char('a' + i));
        members.push_back({"TQ_CORE/" + path, bytes, 0100644, true, i % 2 == 0});
        expected[path] = bytes;
    }
    members.push_back({"TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN", "fresh"});
    members.push_back({"TQ_CORE/VEHICLES/BENZ/V11.20/ÜBER.INI", "utf-8 name"});
    const CardInstallResult installed = Install(Package(members));
    ASSERT_TRUE(installed.ok()) << ::testing::PrintToString(installed.Failures());

    const std::string software = card.root() + "/hb2";
    for (const auto& [path, bytes] : expected) {
        EXPECT_EQ(ReadFile(software + "/" + path), bytes) << path;
    }
    EXPECT_EQ(ReadFile(software + "/VEHICLES/BENZ/V11.20/BENZ.BIN"), "fresh");
    EXPECT_EQ(ReadFile(software + "/VEHICLES/BENZ/V11.20/ÜBER.INI"), "utf-8 name");
    EXPECT_EQ(ReadFile(software + "/VEHICLES/BENZ/V10.10/BENZ.BIN"), "older");
    const auto card_tree = TreeOf(card.root());
    for (const auto& [path, bytes] : card_tree) {
        EXPECT_FALSE(path.starts_with("TQ_CORE") || path.starts_with(".unpack-")) << path;
        EXPECT_EQ(path.find(".udtmp-"), std::string::npos) << path;
    }
    EXPECT_EQ(card_tree.size(), TreeOf(software).size() + 1) << "only hb2 in the root";
}

// Names exFAT cannot hold, or would fold into one, are refused before the card is touched.
TEST_F(ExfatInstall, NamesTheCardCannotHoldAreRefusedBeforeAnyWrite) {
    Put("HB2/VEHICLES/BENZ/V11.20/BENZ.BIN", "stale");
    const auto before = TreeOf(card.root());
    const struct {
        const char* what;
        std::vector<sim::ZipEntry> members;
        const char* refused;
    } cases[] = {
        {"a colon", {{"TQ_CORE/OK.BIN", "ok"}, {"TQ_CORE/A:B.BIN", "x"}}, "TQ_CORE/A:B.BIN"},
        {"a dot at the end", {{"TQ_CORE/VEHICLES./A.BIN", "x"}}, "TQ_CORE/VEHICLES./A.BIN"},
        {"a control character", {{"TQ_CORE/A\x01.BIN", "x"}}, "TQ_CORE/A\x01.BIN"},
        {"case twins", {{"TQ_CORE/a.bin", "1"}, {"TQ_CORE/A.BIN", "2"}}, "TQ_CORE/A.BIN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CardInstallResult installed = Install(Package(c.members));
        EXPECT_FALSE(installed.ok());
        ASSERT_TRUE(installed.refusedName);
        EXPECT_EQ(installed.refusedName->path, c.refused);
        EXPECT_EQ(TreeOf(card.root()), before);
    }
}

// The package declares more than the card has free: refused with the card-full flag, and the
// card holds what it held.
TEST_F(ExfatInstall, TooLittleRoomIsToldBeforeTheFirstWrite) {
    Put("HB2/KEEP.INI", "kept");
    const auto before = TreeOf(card.root());
    const std::string package =
        Package({{"TQ_CORE/SMALL.BIN", "small"},
                 {"TQ_CORE/HUGE.BIN", std::string(32 << 20, '\0'), 0100644, true, true}});
    const CardInstallResult installed = Install(package);
    EXPECT_FALSE(installed.ok());
    EXPECT_TRUE(installed.noSpace());
    ASSERT_EQ(installed.Failures().size(), 1u);
    EXPECT_NE(installed.Failures()[0].find("the card is full"), std::string::npos);
    EXPECT_EQ(TreeOf(card.root()), before);
}

}  // namespace
}  // namespace updatedeck
