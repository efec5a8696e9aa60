/*
 * Checks the wildcard match, the helpers that delete, copy and move files, and the choice of a
 * package's leaf files. Most tests build a small tree in a temporary folder, call one helper, then
 * compare its list of failures and the names and bytes left on disk. Links to a read-only file or
 * folder beside the tree are planted where a helper could follow them, and the fixture checks
 * afterwards that neither the bytes nor the permissions there changed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "WriteLimit.h"
#include "storage/FileHelpers.h"
#include "storage/PackageLeafFiles.h"
#include "storage/Wildcard.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Names = std::vector<std::string>;

// Gives a whole tree as one list, so a single comparison finds missing, extra and leftover entries
// alike. Links to folders are listed but not entered, which is the iterator's default.
Names Listing(const std::string& folder) {
    Names names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // is_directory() follows links, so without the second test a link to a folder would get
        // the slash of a real folder.
        names.push_back(entry.path().lexically_relative(folder).string() +
                        (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
    }
    // The iterator's order is unspecified. Sorting is by byte, so capitals come first: "VEHICLES/"
    // stands before "top.txt" in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces the whole mode, so not even the owner may write.
void MakeReadOnly(const std::string& path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
}

// Every test has a folder to work in and, beside it, an outside file that a symbolic link
// points at; the helpers must leave the outside alone.
class FileHelpers : public ::testing::Test {
  protected:
    FileHelpers() {
        outside = dir.write("outside/secret.txt", "keep");
        // Read-only, so that a helper which makes a file writable before deleting or replacing it
        // gives itself away if it does so through a link.
        MakeReadOnly(outside);
    }
    void ExpectOutsideUntouched() const {
        EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
        // Comparing the exact permissions catches a change of mode that leaves the bytes alone.
        EXPECT_EQ(fs::status(outside).permissions(), fs::perms::owner_read | fs::perms::group_read);
    }
    // The folder that is to hold the link must exist already, as create_symlink makes none.
    void LinkOutside(const std::string& name, bool toFolder = false) const {
        fs::create_symlink(toFolder ? dir.file("outside") : outside, dir.file(name));
    }

    TempDir dir;
    std::string outside;
};

TEST(Wildcard, MatchesLikeTheCardsPlatform) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // The pattern must cover the whole name, so "*.ZIP" does not match "a.ZIP.part". Letter case
    // is ignored, "?" stands for exactly one character, and "*.*" takes names without a dot, such
    // as README.
    for (const Case& c :
         {Case{"BENZ_V11_20.zip", "*.ZIP", true}, Case{"a.ZIP.part", "*.ZIP", false},
          Case{"README", "*.*", true}, Case{"English.ini", "*.*", true},
          Case{"a.bin", "?.BIN", true}, Case{"ab.bin", "?.bin", false}, Case{"x.zip", "*", true},
          Case{"", "*.zip", false}}) {
        EXPECT_EQ(WildcardMatch(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
    }
}

TEST_F(FileHelpers, DeleteMatchingFilesTakesFilesOnlyAndNeverFollowsALink) {
    dir.write("dl/BENZ_V11_20.ZIP", "zip");
    dir.write("dl/ford.zip", "zip");
    dir.write("dl/English.ini", "ini");
    dir.write("dl/TQ_CORE/inner.zip", "kept: subfolders are not entered");
    MakeReadOnly(dir.file("dl/ford.zip"));
    LinkOutside("dl/linked.zip");

    // ford.zip goes although it is read-only and in small letters. linked.zip is missing from the
    // listing as well: the link itself is deleted, and the file it names is checked below.
    EXPECT_TRUE(DeleteMatchingFiles(dir.file("dl"), "*.ZIP").ok());
    EXPECT_EQ(Listing(dir.file("dl")), (Names{"English.ini", "TQ_CORE/", "TQ_CORE/inner.zip"}));
    EXPECT_TRUE(DeleteMatchingFiles(dir.file("dl"), "*.*").ok());
    EXPECT_EQ(Listing(dir.file("dl")), (Names{"TQ_CORE/", "TQ_CORE/inner.zip"}));
    ExpectOutsideUntouched();

    // A folder that is not there counts as one failure that names it, not as nothing to do.
    const FileOpResult missing = DeleteMatchingFiles(dir.file("none"), "*.*");
    ASSERT_EQ(missing.failures.size(), 1u);
    EXPECT_NE(missing.failures[0].find(dir.file("none")), std::string::npos);
}

TEST_F(FileHelpers, CopyTreeMergesReplacesAndRefusesLinks) {
    dir.write("card/TQ_CORE/VEHICLES/BENZ/V11.20/a.bin", "new a");
    dir.write("card/TQ_CORE/VEHICLES/BENZ/V11.20/b.bin", "b");
    dir.write("card/TQ_CORE/top.txt", "top");
    MakeReadOnly(dir.file("card/TQ_CORE/top.txt"));
    fs::create_directories(dir.file("card/TQ_CORE/EMPTY"));
    dir.write("card/HB2/VEHICLES/BENZ/V11.20/a.bin", "old a");
    dir.write("card/HB2/QUENTARO.ini", "[Info]");
    LinkOutside("card/TQ_CORE/leak.txt");
    LinkOutside("card/TQ_CORE/leakdir", true);

    // The target already has an older a.bin and a file of its own, QUENTARO.ini. The first must be
    // replaced and the second must stay.
    const FileOpResult result = CopyTree(dir.file("card/TQ_CORE"), dir.file("card/HB2"));
    // One failure for each of the two links. The rest of the tree is copied all the same, the
    // empty folder included.
    EXPECT_EQ(result.failures.size(), 2u);
    EXPECT_EQ(
        Listing(dir.file("card/HB2")),
        (Names{"EMPTY/", "QUENTARO.ini", "VEHICLES/", "VEHICLES/BENZ/", "VEHICLES/BENZ/V11.20/",
               "VEHICLES/BENZ/V11.20/a.bin", "VEHICLES/BENZ/V11.20/b.bin", "top.txt"}));
    EXPECT_EQ(dir.read("card/HB2/VEHICLES/BENZ/V11.20/a.bin"), "new a");
    EXPECT_EQ(dir.read("card/HB2/top.txt"), "top");
    // Copying again replaces the read-only copy.
    EXPECT_EQ(CopyTree(dir.file("card/TQ_CORE"), dir.file("card/HB2")).failures.size(), 2u);
    ExpectOutsideUntouched();
}

TEST_F(FileHelpers, CopyTreeNeverWritesThroughALinkInTheTarget) {
    dir.write("from/sub/a.txt", "a");
    dir.write("from/b.txt", "b");
    fs::create_directories(dir.file("to"));
    LinkOutside("to/sub", true);  // a folder of the target that leads outside
    LinkOutside("to/b.txt");      // a file of the target that leads outside

    const FileOpResult result = CopyTree(dir.file("from"), dir.file("to"));
    // Only the folder link is a failure, because copying into it would write outside. The file
    // link is no obstacle, since it can be replaced.
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_NE(result.failures[0].find("to/sub"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("outside/a.txt")));
    // The link is replaced by the copied file, not followed.
    EXPECT_FALSE(fs::is_symlink(dir.file("to/b.txt")));
    EXPECT_EQ(dir.read("to/b.txt"), "b");
    ExpectOutsideUntouched();
}

TEST_F(FileHelpers, CopyTreeReportsWhatItCouldNotWriteAndLeavesNoTemporaryFile) {
    dir.write("from/a.txt", "a");
    dir.write("from/b.txt", "b");
    fs::create_directories(dir.file("to/a.txt"));  // a folder where a file should go
    const FileOpResult result = CopyTree(dir.file("from"), dir.file("to"));
    // The copy goes on after a failure: a.txt is blocked by the folder, yet b.txt arrives.
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_NE(result.failures[0].find("to/a.txt"), std::string::npos);
    // A temporary file left by the failed copy would show up in this list.
    EXPECT_EQ(Listing(dir.file("to")), (Names{"a.txt/", "b.txt"}));

    // A target that is missing is created; a source that is missing is reported.
    EXPECT_TRUE(CopyTree(dir.file("from"), dir.file("fresh")).ok());
    EXPECT_EQ(Listing(dir.file("fresh")), (Names{"a.txt", "b.txt"}));
    EXPECT_FALSE(CopyTree(dir.file("nowhere"), dir.file("fresh")).ok());
}

TEST_F(FileHelpers, CopyTreeWritesEachFileCompletelyOrNotAtAll) {
    dir.write("from/big.bin", std::string(4096, 'n'));
    dir.write("from/small.txt", "new");
    dir.write("to/big.bin", "old");
    for (int i = 0; i < 300; ++i) {  // more than one flush of the medium
        dir.write("from/many/f" + std::to_string(i), std::to_string(i));
    }
    FileOpResult result;
    {
        // big.bin with its 4096 bytes goes over the 1024 given here, while the other files hold a
        // few bytes each. The object lives only in this block, so it is gone before the results
        // are checked.
        testing::WriteLimit pulled(1024);
        result = CopyTree(dir.file("from"), dir.file("to"));
    }
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_NE(result.failures[0].find("to/big.bin"), std::string::npos);
    // The old bytes must survive a write that breaks off, so the new ones may not go straight into
    // the target file.
    EXPECT_EQ(dir.read("to/big.bin"), "old");
    EXPECT_EQ(dir.read("to/small.txt"), "new");
    EXPECT_EQ(dir.read("to/many/f299"), "299");
    // The 3 are big.bin, small.txt and the folder many/, and the 300 are the files in it.
    EXPECT_EQ(Listing(dir.file("to")).size(), 3u + 300u);  // no temporary file left behind
}

TEST_F(FileHelpers, DeleteTreeRemovesEverythingButWhatALinkPointsAt) {
    dir.write("card/TQ_CORE/VEHICLES/BENZ/a.bin", "a");
    MakeReadOnly(dir.file("card/TQ_CORE/VEHICLES/BENZ/a.bin"));
    // Without write permission on the folder, an ordinary user cannot remove a.bin from it, so
    // DeleteTree has to deal with the folder's mode too, not only the file's.
    fs::permissions(dir.file("card/TQ_CORE/VEHICLES/BENZ"),
                    fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directories(dir.file("card/TQ_CORE/EMPTY"));
    LinkOutside("card/TQ_CORE/leakdir", true);
    LinkOutside("card/TQ_CORE/leak.txt");

    EXPECT_TRUE(DeleteTree(dir.file("card/TQ_CORE")).ok());
    EXPECT_FALSE(fs::exists(dir.file("card/TQ_CORE")));
    ExpectOutsideUntouched();

    // An empty folder goes; an empty path does nothing (it would name the working folder).
    fs::create_directories(dir.file("card/hollow"));
    EXPECT_TRUE(DeleteTree(dir.file("card/hollow")).ok());
    EXPECT_FALSE(fs::exists(dir.file("card/hollow")));
    // An empty path counts as success, whereas a path that names nothing, at the end of this test,
    // is a failure.
    EXPECT_TRUE(DeleteTree("").ok());

    // A path that is itself a link loses the link, not what it points at.
    LinkOutside("card/alias", true);
    EXPECT_TRUE(DeleteTree(dir.file("card/alias")).ok());
    // is_symlink looks at the link itself. exists() would follow it and answer for the outside
    // folder instead.
    EXPECT_FALSE(fs::is_symlink(dir.file("card/alias")));
    ExpectOutsideUntouched();

    EXPECT_FALSE(DeleteTree(dir.file("card/missing")).ok());
}

TEST_F(FileHelpers, FindLeafFolderDescendsIntoTheFirstFolderByName) {
    dir.write("dl/TQ_CORE/VEHICLES/BENZ/V11.20/a.bin", "a");
    dir.write("dl/TQ_CORE/VEHICLES/BENZ/V11.20/DATA/b.bin", "b");
    fs::create_directories(dir.file("dl/TQ_CORE/VEHICLES/BENZ/V11.20/ZZZ"));
    LinkOutside("dl/TQ_CORE/VEHICLES/BENZ/V11.20/AAA", true);  // first by name, but a link

    // Below V11.20 stand the link AAA and the folders DATA and ZZZ. The link is passed over, so
    // DATA is the first by name, and having no subfolder it is the leaf.
    const LeafFolder leaf = FindLeafFolder(dir.file("dl/TQ_CORE/VEHICLES/BENZ"));
    EXPECT_TRUE(leaf.result.ok());
    EXPECT_EQ(leaf.path, dir.file("dl/TQ_CORE/VEHICLES/BENZ/V11.20/DATA/"));

    // A folder without subfolders is its own leaf, and a slash at the end of the argument is not
    // doubled.
    const LeafFolder bottom = FindLeafFolder(dir.file("dl/TQ_CORE/VEHICLES/BENZ/V11.20/ZZZ/"));
    EXPECT_EQ(bottom.path, dir.file("dl/TQ_CORE/VEHICLES/BENZ/V11.20/ZZZ/"));
    EXPECT_TRUE(bottom.result.ok());

    const LeafFolder missing = FindLeafFolder(dir.file("dl/NOPE"));
    // The path is filled in even when the folder is missing, so a caller has to look at the result
    // and not at the path.
    EXPECT_EQ(missing.path, dir.file("dl/NOPE/"));
    EXPECT_FALSE(missing.result.ok());
}

TEST_F(FileHelpers, MoveFilesTaggedRenamesAndMovesFilesOnly) {
    dir.write("leaf/a.bin", "a");
    dir.write("leaf/b.bin", "b");
    MakeReadOnly(dir.file("leaf/b.bin"));
    dir.write("leaf/sub/c.bin", "stays: folders are not moved");
    // Already has the name that a.bin will get with tag 2, so the move has to replace it.
    dir.write("staging/a.bin@2", "older a");
    LinkOutside("leaf/leak.bin");

    const FileOpResult result = MoveFilesTagged(dir.file("leaf"), dir.file("staging"), 2);
    // The link is reported and stays in the leaf. The folder sub/ is left behind too, but that is
    // no failure.
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_NE(result.failures[0].find("leak.bin"), std::string::npos);
    EXPECT_EQ(Listing(dir.file("staging")), (Names{"a.bin@2", "b.bin@2"}));
    EXPECT_EQ(dir.read("staging/a.bin@2"), "a");
    EXPECT_EQ(Listing(dir.file("leaf")), (Names{"leak.bin", "sub/", "sub/c.bin"}));
    ExpectOutsideUntouched();
}

TEST_F(FileHelpers, MoveFilesTaggedStopsAtTheFirstFileThatCannotBeMoved) {
    dir.write("leaf/a.bin", "a");
    dir.write("leaf/b.bin", "b");
    dir.write("leaf/c.bin", "c");
    // A folder cannot be replaced by a file, so moving b.bin under this name must fail.
    fs::create_directories(dir.file("staging/b.bin@7"));  // in the way of the second file

    const FileOpResult result = MoveFilesTagged(dir.file("leaf"), dir.file("staging"), 7);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_NE(result.failures[0].find("b.bin@7"), std::string::npos);
    EXPECT_EQ(Listing(dir.file("staging")), (Names{"a.bin@7", "b.bin@7/"}));
    // Shows the two steps of a move: the file gets its tag in its own folder first and then
    // changes folder. b.bin failed in the second step and keeps its new name in the leaf, while
    // c.bin was never reached.
    EXPECT_EQ(Listing(dir.file("leaf")), (Names{"b.bin@7", "c.bin"}));
    // The staging folder has to exist beforehand, or the call fails.
    EXPECT_FALSE(MoveFilesTagged(dir.file("leaf"), dir.file("nowhere"), 7).ok());
}

TEST_F(FileHelpers, MoveListedFilesTaggedMovesOnlyTheListedFiles) {
    dir.write("dl/TQ_CORE/VEHICLES/Audi/V07.10/a.bin", "a");
    // Differs from the folders above in letter case only. The listed paths are used as spelled,
    // and both files end up side by side in the staging folder.
    dir.write("dl/TQ_CORE/VEHICLES/AUDI/v07.10/b.bin", "b");
    dir.write("dl/TQ_CORE/VEHICLES/Audi/V07.10/old.bin", "left by an earlier run");
    LinkOutside("dl/TQ_CORE/VEHICLES/Audi/V07.10/leak.bin");
    // The last part of the listed path below this link is a real file, so looking at the file
    // alone would not reveal the link.
    LinkOutside("dl/TQ_CORE/LINKED", true);
    fs::create_directories(dir.file("staging"));

    const FileOpResult result = MoveListedFilesTagged(
        dir.file("dl"),
        {"TQ_CORE/VEHICLES/Audi/V07.10/a.bin", "TQ_CORE/VEHICLES/AUDI/v07.10/b.bin",
         "TQ_CORE/VEHICLES/Audi/V07.10/leak.bin", "TQ_CORE/LINKED/secret.txt",
         "TQ_CORE/VEHICLES/Audi/V07.10/gone.bin"},
        dir.file("staging"), 3);
    // Unlike MoveFilesTagged, this goes on after a failure, and the failures come in the order of
    // the list.
    ASSERT_EQ(result.failures.size(), 3u) << ::testing::PrintToString(result.failures);
    EXPECT_NE(result.failures[0].find("leak.bin"), std::string::npos);
    EXPECT_NE(result.failures[1].find("LINKED"), std::string::npos);
    EXPECT_NE(result.failures[2].find("gone.bin"), std::string::npos);
    EXPECT_EQ(Listing(dir.file("staging")), (Names{"a.bin@3", "b.bin@3"}));
    EXPECT_EQ(dir.read("dl/TQ_CORE/VEHICLES/Audi/V07.10/old.bin"), "left by an earlier run");
    ExpectOutsideUntouched();
}

// The leaf is TQ_CORE/VEHICLES/<name>/<version> in any letter case, then the first subfolder by
// name while the package has files in one; only the files given count.
TEST(PackageLeafFiles, TheFilesOfTheLeafFolderAmongThoseWritten) {
    const auto written = [](std::vector<std::string> paths) {
        std::vector<PackedFile> files;
        for (std::string& path : paths) {
            files.push_back({std::move(path), 1, 0});
        }
        // Only the paths differ from one entry to the next, so the result can depend on nothing
        // else here.
        return files;
    };
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        const char* name;
        const char* version;
        // The expected paths, spelled as in the input and not as in `name` and `version`.
        Names leaf;
    };
    // AUDIX must not pass for AUDI, and a path that ends at V07.10 names a file, not the version
    // folder. In the subfolder case top.bin drops out because subfolders have files, DATA comes
    // before ZZZ, and d.bin drops out for X, which leaves x.bin and y.bin.
    const Case cases[] = {
        {"exact",
         {"TQ_CORE/VEHICLES/BENZ/V11.20/a.bin", "TQ_CORE/VEHICLES/BENZ/V11.20/b.bin",
          "HB2/other.bin"},
         "BENZ",
         "V11.20",
         {"TQ_CORE/VEHICLES/BENZ/V11.20/a.bin", "TQ_CORE/VEHICLES/BENZ/V11.20/b.bin"}},
        {"other letter cases",
         {"tq_core/Vehicles/Audi/v07.10/AUDI.BIN"},
         "AUDI",
         "V07.10",
         {"tq_core/Vehicles/Audi/v07.10/AUDI.BIN"}},
        {"another package or version",
         {"TQ_CORE/VEHICLES/AUDIX/V07.10/a.bin", "TQ_CORE/VEHICLES/AUDI/V07.11/a.bin",
          "TQ_CORE/VEHICLES/AUDI/V07.10"},
         "AUDI",
         "V07.10",
         {}},
        {"the first subfolder by name",
         {"TQ_CORE/VEHICLES/BENZ/V11.20/top.bin", "TQ_CORE/VEHICLES/BENZ/V11.20/ZZZ/z.bin",
          "TQ_CORE/VEHICLES/BENZ/V11.20/DATA/d.bin", "TQ_CORE/VEHICLES/BENZ/V11.20/DATA/X/x.bin",
          "TQ_CORE/VEHICLES/BENZ/V11.20/DATA/X/y.bin"},
         "BENZ",
         "V11.20",
         {"TQ_CORE/VEHICLES/BENZ/V11.20/DATA/X/x.bin",
          "TQ_CORE/VEHICLES/BENZ/V11.20/DATA/X/y.bin"}},
        {"no package name: the version below VEHICLES",
         {"TQ_CORE/VEHICLES/V11.20/a.bin"},
         "",
         "V11.20",
         {"TQ_CORE/VEHICLES/V11.20/a.bin"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackageLeafFiles(written(c.paths), c.name, c.version), c.leaf) << c.what;
    }
}

}  // namespace
}  // namespace updatedeck
