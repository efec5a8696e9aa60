/*
 * Checks when a watched card folder stops counting as present, using a temporary folder and a
 * mount table kept in an ordinary file. Each case sets up both, starts the watch, changes one
 * thing and asks again. The setup has to come first, because whether the table listed the folder
 * when the watch began decides whether later table changes count.
 */
#include "storage/CardPresence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Only the device number and the mount point vary; the ids, the type and /dev/sdb1 stay fixed. A
// case that swaps 8:1 for 8:17 therefore differs in the device number alone.
std::string MountLine(const std::string& device, const std::string& mountPoint) {
    return "36 35 " + device + " / " + mountPoint + " rw,nosuid - exfat /dev/sdb1 rw\n";
}

// A card folder watched against a mount table of its own; each case changes one thing after the
// watch began.
TEST(CardPresence, WhatTellsACardGone) {
    struct Case {
        const char* what;
        bool listed;  // the table lists the card folder when the watch begins
        std::function<void(const TempDir&, const std::string& card)> change;
        bool present;
    };
    const auto writeTable = [](const TempDir& dir, const std::string& text) {
        dir.write("mountinfo", text);
    };
    const Case cases[] = {
        {"nothing changed", true, [](const TempDir&, const std::string&) {}, true},
        {"the folder removed", true,
         [](const TempDir&, const std::string& card) { fs::remove_all(card); }, false},
        {"a file where the folder was", true,
         [](const TempDir& dir, const std::string& card) {
             // The path still exists afterwards, so a test for mere existence would wrongly call
             // the card present.
             fs::remove_all(card);
             dir.write("card", "x");
         },
         false},
        {"its mount line gone", true,
         [&](const TempDir& dir, const std::string&) {
             writeTable(dir, MountLine("8:1", "/media/other"));
         },
         false},
        {"another device mounted there", true,
         [&](const TempDir& dir, const std::string& card) {
             writeTable(dir, MountLine("8:17", card));
         },
         false},
        {"a later line mounts over it", true,
         [&](const TempDir& dir, const std::string& card) {
             // The first line still matches the card's device, 8:1, but the later mount at the
             // same point hides it, so finding any matching line is not enough.
             writeTable(dir, MountLine("8:1", card) + MountLine("0:55", card));
         },
         false},
        {"the table unreadable now", true,
         [](const TempDir& dir, const std::string&) { fs::remove(dir.file("mountinfo")); }, true},
        {"a folder the table never listed ignores the table", false,
         [&](const TempDir& dir, const std::string&) { writeTable(dir, ""); }, true},
        {"a folder the table never listed, removed", false,
         [](const TempDir&, const std::string& card) { fs::remove_all(card); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir.file("card"));
        const std::string card = fs::canonical(dir.file("card")).string();
        writeTable(dir, MountLine("0:40", "/") +
                            (c.listed ? MountLine("8:1", card) : MountLine("8:1", "/media/x")));
        // The trailing slash makes this path differ from the one in the table, so the watch has to
        // match them despite the spelling.
        const CardPresence presence(dir.file("card") + "/", dir.file("mountinfo"));
        // Without this, a watch that never saw the card would pass each case that expects it gone.
        ASSERT_TRUE(presence.Present());
        c.change(dir, card);
        EXPECT_EQ(presence.Present(), c.present);
    }
}

TEST(CardPresence, AFolderMissingFromTheStartIsNoCard) {
    TempDir dir;
    EXPECT_FALSE(CardPresence(dir.file("card"), "").Present());
}

}  // namespace
}  // namespace updatedeck
