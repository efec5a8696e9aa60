/*
 * Checks how the program picks its folders at start: where user data goes, whether the
 * executable's folder is used directly or counts as installed, and how a data folder is filled
 * from the shipped files. The tests that need files build small trees in a temporary folder and
 * pass the paths in as arguments.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/InstalledLayout.h"
#include "support/TempDir.h"

namespace {

using updatedeck::ChooseStartFolders;
using updatedeck::PrepareUserDataFolder;
using updatedeck::StartEnvironment;
using updatedeck::StartFolders;
using updatedeck::UserDataFolder;
using updatedeck::testing::TempDir;

// The XDG data directory counts only as an absolute path: "/x/data" is used, while "relative" is
// ignored and the path below the home folder is taken.
TEST(InstalledLayout, UserDataFolderFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } const cases[] = {
        {"/x/data", "/home/u", "/x/data/UpdateDeck"},
        {"", "/home/u", "/home/u/.local/share/UpdateDeck"},
        {"relative", "/home/u", "/home/u/.local/share/UpdateDeck"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserDataFolder({"/usr/bin", c.xdg, c.home}), c.expected)
            << c.xdg << "|" << c.home;
    }
}

// What tells the three trees apart is Language.ini: it lies beside the portable program, in
// usr/share/updatedeck for the one in usr/bin, and nowhere for the bare one.
TEST(InstalledLayout, PortableFolderStaysAndInstalledOneMovesToTheDataFolder) {
    TempDir root;
    root.write("portable/Language.ini", "");
    root.write("usr/share/updatedeck/Language.ini", "");
    root.write("usr/bin/updatedeck-cli", "");
    root.write("bare/updatedeck-cli", "");
    const std::string data = root.file("data");

    const StartFolders portable = ChooseStartFolders({root.file("portable"), data, ""});
    EXPECT_FALSE(portable.installed);
    EXPECT_EQ(portable.programDir, root.file("portable"));

    const StartFolders installed = ChooseStartFolders({root.file("usr/bin"), data, ""});
    EXPECT_TRUE(installed.installed);
    EXPECT_EQ(installed.programDir, data + "/UpdateDeck");
    EXPECT_EQ(installed.shippedDir, root.file("usr/share/updatedeck"));

    // Without shipped files anywhere the executable's folder is used, as before.
    const StartFolders bare = ChooseStartFolders({root.file("bare"), data, ""});
    EXPECT_FALSE(bare.installed);
    EXPECT_EQ(bare.programDir, root.file("bare"));
}

TEST(InstalledLayout, DataFolderLinksShippedFilesButKeepsTheUsersOwn) {
    TempDir root;
    root.write("shipped/Language.ini", "[x]\n");
    root.write("shipped/Settings.ini", "shipped\n");
    root.write("shipped/Langs/English.ini", "[Cli]\n");
    root.write("data/UpdateDeck/Settings.ini", "mine\n");
    // The folder to fill comes first, the shipped files second; both are strings, so a swap would
    // still compile.
    const StartFolders folders{root.file("data/UpdateDeck"), root.file("shipped"), true};
    ASSERT_TRUE(PrepareUserDataFolder(folders));
    ASSERT_TRUE(PrepareUserDataFolder(folders));  // a second start finds everything in place

    // The user's Settings.ini was there first and must survive both calls.
    EXPECT_EQ(root.read("data/UpdateDeck/Settings.ini"), "mine\n");
    EXPECT_EQ(root.read("data/UpdateDeck/Langs/English.ini"), "[Cli]\n");
    EXPECT_EQ(root.read("data/UpdateDeck/Language.ini"), "[x]\n");
    EXPECT_FALSE(root.exists("data/UpdateDeck/reset64.sh"));  // not shipped, not linked

    // A fresh home: the whole path is made.
    const StartFolders fresh{root.file("home/.local/share/UpdateDeck"), root.file("shipped"), true};
    ASSERT_TRUE(PrepareUserDataFolder(fresh));
    EXPECT_EQ(root.read("home/.local/share/UpdateDeck/Settings.ini"), "shipped\n");

    EXPECT_FALSE(PrepareUserDataFolder({"", root.file("shipped"), true}));
    root.write("file", "");
    // A plain file stands where a parent folder is needed, so the folder cannot be made and the
    // call must report failure.
    EXPECT_FALSE(PrepareUserDataFolder({root.file("file/UpdateDeck"), root.file("shipped"), true}));
}

}  // namespace
