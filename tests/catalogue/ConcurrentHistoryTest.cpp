// Histories in flight at once, replies arriving out of order: the model, the list, the
// messages and the cache files must end exactly as the one-by-one run leaves them.
#include <gtest/gtest.h>

#include <algorithm>

#include "CatalogueFixture.h"
#include "catalogue/OrderedCalls.h"

namespace updatedeck::testing {
namespace {

// Code 05 places entries by position and filters no versions, so every entry with a usable history
// gets a row.
constexpr const char* kSerial = "968390000105";
constexpr int kEntries = 24;
constexpr int kInFlight = 8;

// Later entries answer sooner, so within each batch in flight the replies come back reversed.
std::chrono::milliseconds ReversedDelay(int softId) {
    // Entry 101 waits 2 * (124 - 101) = 46 ms and entry 124 none. Soft ids above 124 would give a
    // negative delay.
    return std::chrono::milliseconds(2 * (kEntries + 100 - softId));
}

// Entries 100 + i; every fifth history is empty, every seventh failed, and neighbours share
// detail ids under different names, so the first insert of each key decides the map.
void FillCatalogue(FakeCatalogueService& soap, const std::vector<int>& languages) {
    std::vector<SlateSoft> entries;
    for (int i = 1; i <= kEntries; ++i) {
        const int softId = 100 + i;
        entries.push_back(
            Soft(softId, "MAKE" + std::to_string(i), "V1.0" + std::to_string(i % 10), 1000 + i));
        for (int lanId : languages) {
            // Leaving the key out is what makes the history empty. This check comes before the one
            // for failures; up to 24 no number is divisible by both 5 and 7.
            if (i % 5 == 0) {
                continue;
            }
            // The second detail id is 1000 + i / 2, so 1001 appears in entries 1, 2 and 3. The
            // name of entry 1 must win, which fails if replies are applied as they arrive.
            soap.histories[{softId, lanId}] =
                i % 7 == 0
                    ? FailedCall()
                    : History(softId, "NAME" + std::to_string(i) + "-" + std::to_string(lanId),
                              {{"V1.0" + std::to_string(i % 10), 1000 + i},
                               {"V0.9" + std::to_string(i % 10), 1000 + i / 2}});
        }
    }
    soap.publicSofts = SoftList({Soft(1, "Scanner OBDII", "V2.10", 101)});
    soap.diagSofts = SoftList(entries);
    soap.historyDelay = ReversedDelay;
}

// Everything a run leaves behind, copied out so that it outlives the fixture. The reply order is
// the one part that has to differ between the two runs.
struct Outcome {
    CatalogueState state;
    std::vector<std::string> rows;
    std::string count;
    std::vector<std::string> messages;
    std::vector<std::string> cacheFiles;
    std::vector<int> replyOrder;
};

// Call it after the run has ended. The empty braces are the cache files, read afterwards in the
// order of the languages.
Outcome Observe(CatalogueFixture& fixture, const std::vector<int>& languages) {
    Outcome outcome{fixture.model.Snapshot(),
                    fixture.Rows(),
                    fixture.list.countText(),
                    fixture.messages.lines("|"),
                    {},
                    fixture.soap.historyReplyOrder()};
    for (int lanId : languages) {
        outcome.cacheFiles.push_back(fixture.CacheFile(lanId));
    }
    return outcome;
}

// The order of the arguments matters: the first run must show sorted replies, the second unsorted
// ones.
void ExpectSameResult(const Outcome& oneByOne, const Outcome& concurrent) {
    EXPECT_TRUE(oneByOne.state == concurrent.state);
    EXPECT_EQ(oneByOne.rows, concurrent.rows);
    EXPECT_EQ(oneByOne.count, concurrent.count);
    EXPECT_EQ(oneByOne.messages, concurrent.messages);
    EXPECT_EQ(oneByOne.cacheFiles, concurrent.cacheFiles);
    // The test only shows something when the replies really came back out of order.
    EXPECT_TRUE(std::ranges::is_sorted(oneByOne.replyOrder));
    EXPECT_FALSE(std::ranges::is_sorted(concurrent.replyOrder));
}

TEST(ConcurrentHistoryTest, ListLoadEndsAsOneByOne) {
    const std::vector<int> languages = {1001};
    std::vector<Outcome> outcomes;
    for (int inFlight : {1, kInFlight}) {
        CatalogueFixture fixture;
        FillCatalogue(fixture.soap, languages);
        fixture.Load(kSerial, VariantRadio::BenzObd, inFlight);
        outcomes.push_back(Observe(fixture, languages));
    }
    ExpectSameResult(outcomes[0], outcomes[1]);
    // One public row plus 24 entries, less 4 empty histories (5, 10, 15, 20) and 3 failed ones (7,
    // 14, 21), makes 18.
    EXPECT_EQ(outcomes[0].rows.size(), 1u + kEntries - kEntries / 5 - kEntries / 7);
}

// The refresh updates the model and the cache file of one language but leaves the list alone, so
// no rows may appear. Entry 5 has no history and still takes slot 5.
TEST(ConcurrentHistoryTest, RefreshEndsAsOneByOne) {
    const std::vector<int> languages = {4};
    std::vector<Outcome> outcomes;
    for (int inFlight : {1, kInFlight}) {
        CatalogueFixture fixture;
        FillCatalogue(fixture.soap, languages);
        fixture.Queries(kSerial, inFlight).RefreshLanguageCatalogue(kSerial, 4, {});
        outcomes.push_back(Observe(fixture, languages));
        EXPECT_EQ(
            fixture.soap.diagTargets(),
            std::vector<std::string>{"http://product.invalid/services/z593SlateDiagSoftService"})
            << "the refresh asks the fixed endpoint";
    }
    ExpectSameResult(outcomes[0], outcomes[1]);
    EXPECT_EQ(outcomes[0].state.softIds[5], 105) << "empty histories keep their slot";
    EXPECT_TRUE(outcomes[0].rows.empty());
}

TEST(ConcurrentHistoryTest, PrefetchStopsAtTheFirstEmptyHistoryAsOneByOne) {
    const std::vector<int>& languages = PrefetchLanguages();
    std::vector<Outcome> outcomes;
    for (int inFlight : {1, kInFlight}) {
        CatalogueFixture fixture;
        FillCatalogue(fixture.soap, languages);
        // Both runs load one by one, so that any difference comes from the prefetch alone.
        fixture.Load(kSerial, VariantRadio::BenzObd, 1);
        // Entry 3 has no Spanish history: the prefetch ends there.
        fixture.soap.histories.erase({103, 5});
        fixture.soap.historyDelay = ReversedDelay;
        FixedVariantSource variant({});
        fixture.Queries(kSerial, inFlight).PrefetchHistories(variant);
        outcomes.push_back(Observe(fixture, languages));
    }
    EXPECT_TRUE(outcomes[0].state == outcomes[1].state);
    // With several calls in flight, later histories may already have been fetched when the stop is
    // found; their results must leave no trace in the files.
    EXPECT_EQ(outcomes[0].cacheFiles, outcomes[1].cacheFiles);
    EXPECT_EQ(outcomes[0].messages, outcomes[1].messages);
    const std::string french = outcomes[1].cacheFiles[1];
    EXPECT_NE(french.find("[103]"), std::string::npos) << french;
    EXPECT_EQ(outcomes[1].cacheFiles[2].find("[103]"), std::string::npos) << "Spanish of 103";
    // French of 103 is there, Spanish is not and 104 is missing in French too: the prefetch
    // finishes the languages of one entry before the next.
    EXPECT_EQ(french.find("[104]"), std::string::npos) << "nothing after the stop";
}

// The first function runs concurrently and makes the replies, the second takes them in index order
// and ends the run by returning false.
TEST(ConcurrentHistoryTest, NoMoreThanTheBoundInFlight) {
    std::mutex mutex;
    int running = 0;
    int most = 0;
    std::vector<int> applied;
    RunInOrder(
        40, 4,
        [&](int i) {
            {
                // The lock covers just the counting; held during the sleep, it would let no two
                // calls overlap.
                std::lock_guard lock(mutex);
                most = std::max(most, ++running);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40 - i));
            std::lock_guard lock(mutex);
            --running;
            return i;
        },
        [&](int i, int reply) {
            EXPECT_EQ(i, reply);
            // Written without the mutex, so this relies on the replies being applied one at a
            // time.
            applied.push_back(i);
            return i < 30;
        });
    EXPECT_LE(most, 4);
    // Without this lower limit a purely sequential run would pass as well.
    EXPECT_GE(most, 2);
    // Indexes 0 to 30: the reply that returns false has itself been applied.
    EXPECT_EQ(applied.size(), 31u);
    EXPECT_TRUE(std::ranges::is_sorted(applied));
}

}  // namespace
}  // namespace updatedeck::testing
