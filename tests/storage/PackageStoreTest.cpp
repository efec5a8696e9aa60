// The package store: what it hands back, to whom, and what it lets go.
#include "storage/PackageStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/StorageLayout.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kSerial = "968390000101";

class PackageStoreTest : public ::testing::Test {
  protected:
    // Stores made in one test share `ticks`, so a later use gets a higher number whichever store
    // made it, and the order of use does not hang on the real clock. The callback holds `this`, so
    // a store must not outlive the fixture.
    PackageStore Store(std::uint64_t maxBytes = 1 << 20) {
        return PackageStore(root.path(), maxBytes, [this] { return ++ticks; });
    }
    // A downloaded package of `bytes` bytes in the download folder.
    std::string Package(const std::string& name, std::size_t bytes = 100) {
        return downloads.write(name, std::string(bytes, 'p'));
    }
    std::string StoredFile(const std::string& serial, const std::string& id,
                           const std::string& name) {
        return root.file(serial + "/" + id + "/" + name);
    }

    // Three separate folders: `root` belongs to the store alone, so a test can demand that it
    // stays empty, and `out` shows just what was handed back.
    TempDir root;
    TempDir downloads;
    TempDir out;
    std::uint64_t ticks = 0;
};

TEST_F(PackageStoreTest, HandsBackOnlyTheSameSerialAndVersionWhole) {
    PackageStore store = Store();
    ASSERT_TRUE(store.Keep(kSerial, "1102", Package("BENZ_V11_20_EN.ZIP")));
    const std::optional<std::string> copy = store.CopyOut(kSerial, "1102", out.path());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, out.file("BENZ_V11_20_EN.ZIP"));
    EXPECT_EQ(out.read("BENZ_V11_20_EN.ZIP"), std::string(100, 'p'));
    struct Case {
        const char* serial;
        const char* id;
    };
    // Each case differs from the kept package in one part only, first the serial, then the id, so
    // neither alone is enough for a match.
    for (const Case& c : std::vector<Case>{{"968390000102", "1102"}, {kSerial, "1103"}}) {
        SCOPED_TRACE(std::string(c.serial) + " " + c.id);
        EXPECT_FALSE(store.CopyOut(c.serial, c.id, out.path()));
    }
}

// Bytes changed after the package was kept (same length or not): the store lets it go rather
// than install something the service never sent.
TEST_F(PackageStoreTest, ChangedBytesAreNeverHandedBack) {
    // In turn 100 bytes with the last one changed, 50 bytes and 101 bytes, against the 100 kept.
    // The first has the right length, so comparing sizes would not catch it.
    const std::vector<std::string> changes = {std::string(99, 'p') + "q", std::string(50, 'p'),
                                              std::string(101, 'p')};
    for (const std::string& changed : changes) {
        SCOPED_TRACE(changed.size());
        PackageStore store = Store();
        ASSERT_TRUE(store.Keep(kSerial, "1102", Package("BENZ_V11_20_EN.ZIP")));
        // Writes behind the store's back, into its layout of serial, id and file name below the
        // root.
        root.write(std::string(kSerial) + "/1102/BENZ_V11_20_EN.ZIP", changed);
        EXPECT_FALSE(store.CopyOut(kSerial, "1102", out.path()));
        // A refused copy must leave no file in the target folder, where it could be taken for a
        // good package.
        EXPECT_FALSE(fs::exists(out.file("BENZ_V11_20_EN.ZIP")));
        EXPECT_FALSE(store.Holds(kSerial, "1102"));
    }
}

// Past the bound the least recently used go, never what the store took in or handed out since it
// was made (a run is using that).
TEST_F(PackageStoreTest, TheBoundLetsTheLeastRecentlyUsedGo) {
    // Temporary stores are used on purpose: what a store took in or handed out is protected only
    // for that store, so `run` finds 1101 and 1102 unprotected.
    Store(250).Keep(kSerial, "1101", Package("A.ZIP"));
    Store(250).Keep(kSerial, "1102", Package("B.ZIP"));
    ASSERT_TRUE(Store(250).CopyOut(kSerial, "1101", out.path())) << "now the more recent";
    PackageStore run = Store(250);
    // Three packages of 100 bytes make 300, over the bound of 250. 1102 goes, as 1101 was copied
    // out after it was kept, and 200 remain.
    ASSERT_TRUE(run.Keep(kSerial, "1103", Package("C.ZIP")));
    EXPECT_TRUE(run.Holds(kSerial, "1101"));
    EXPECT_FALSE(run.Holds(kSerial, "1102"));
    EXPECT_TRUE(run.Holds(kSerial, "1103"));
    // Again 300 bytes. 1101 goes, being from before `run`; that `run` was asked whether it holds
    // it did not protect it. 1103 stays as the run's own, leaving 200.
    ASSERT_TRUE(run.Keep(kSerial, "1104", Package("D.ZIP")));
    EXPECT_FALSE(run.Holds(kSerial, "1101"));
    EXPECT_TRUE(run.Holds(kSerial, "1103")) << "the run's own package went";
    EXPECT_TRUE(run.Holds(kSerial, "1104"));
    EXPECT_EQ(run.StoredBytes(), 200u);
}

TEST_F(PackageStoreTest, KeepsNothingItCannotFileSafely) {
    struct Case {
        const char* why;
        std::uint64_t maxBytes;
        const char* serial;
        const char* id;
    };
    // Package makes 100 bytes by default, so a bound of 99 is one too few. The serial "../outside"
    // would lead beside the root, and the id ".." from the serial's folder back to the root
    // itself.
    const std::vector<Case> cases = {{"turned off", 0, kSerial, "1102"},
                                     {"bigger than the bound", 99, kSerial, "1102"},
                                     {"serial leaving the store", 1 << 20, "../outside", "1102"},
                                     {"id leaving the store", 1 << 20, kSerial, ".."},
                                     {"no serial", 1 << 20, "", "1102"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PackageStore store = Store(c.maxBytes);
        EXPECT_FALSE(store.Keep(c.serial, c.id, Package("BENZ_V11_20_EN.ZIP")));
        EXPECT_FALSE(store.CopyOut(c.serial, c.id, out.path()));
        // Not even an empty folder for the serial may remain after a refusal.
        EXPECT_TRUE(fs::is_empty(root.path()));
    }
}

TEST(PackageStoreFolder, InstalledInTheCacheFolderPortableBesideTheDownloads) {
    struct Case {
        bool installed;
        const char* xdgCacheHome;
        const char* home;
        const char* expected;
    };
    // The environment's values come in as arguments, so the process's own are not touched. An
    // empty or relative cache path falls back to .cache in the home folder, and with no home
    // either, to the download folder. A portable copy ignores both values.
    const std::vector<Case> cases = {
        {true, "/c", "/h", "/c/UpdateDeck/packages"},
        {true, "", "/h", "/h/.cache/UpdateDeck/packages"},
        {true, "relative", "/h", "/h/.cache/UpdateDeck/packages"},
        {true, "", "", "/app/DownLoadSoft/store"},
        {false, "/c", "/h", "/app/DownLoadSoft/store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PackageStoreFolder("/app", c.installed, c.xdgCacheHome, c.home), c.expected);
    }
}

TEST(FileSha256, DigestsAsHex) {
    TempDir dir;
    // The expected text is the well-known SHA-256 of the three bytes "abc", in lower-case hex. A
    // missing file gives no digest at all, not the digest of empty data.
    EXPECT_EQ(FileSha256(dir.write("abc", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(FileSha256(dir.file("missing")));
}

}  // namespace
}  // namespace updatedeck
