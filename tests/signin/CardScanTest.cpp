// The login window's card scan runs by itself when a card is plugged in: a hostile card must
// neither hang it nor make it read off the card.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "signin/CardList.h"
#include "storage/CardIdentity.h"
#include "storage/RemovableDrives.h"
#include "support/HostileCards.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

struct ListedDrives : DriveList {
    std::vector<std::string> drives;
    DriveListResult FindRemovableDrives() const override { return {true, {}, drives}; }
};

TEST(CardScan, HostileCardsAreListedWithoutAnIdentity) {
    TempDir outside;
    testing::MakeOutside(outside.path());
    std::vector<std::unique_ptr<TempDir>> cards;
    ListedDrives drives;
    std::vector<const char*> made;
    testing::SkippedCases skipped;
    for (const testing::HostileCard& hostile : testing::HostileCards()) {
        cards.push_back(std::make_unique<TempDir>());
        if (!hostile.make(cards.back()->path(), outside.path())) {
            skipped.Add(hostile.what, std::strerror(errno));
            cards.pop_back();
            continue;
        }
        made.push_back(hostile.what);
        drives.drives.push_back(cards.back()->path());
    }
    cards.push_back(std::make_unique<TempDir>());
    ASSERT_TRUE(WriteCardIdentity(cards.back()->path(), {"968390000110", "pw"}).ok);
    drives.drives.push_back(cards.back()->path());

    CardList found;
    ASSERT_TRUE(ScanCards(drives, found));
    ASSERT_EQ(found.Entries().size(), drives.drives.size());
    for (std::size_t i = 0; i + 1 < drives.drives.size(); ++i) {
        const CardEntry& entry = found.Entries()[i];
        EXPECT_EQ(entry.drive, drives.drives[i]);
        EXPECT_EQ(entry.serial, "") << made[i];
        EXPECT_EQ(entry.password, "") << made[i];
    }
    EXPECT_EQ(found.Entries().back().serial, "968390000110");
    EXPECT_EQ(found.PasswordFor("999999999999"), std::nullopt);
    EXPECT_EQ(found.PasswordFor("968390000110"), "pw");
    UPDATEDECK_SKIP_IF_ANY(skipped);
}

}  // namespace
}  // namespace updatedeck
