// Histories in flight at once, replies arriving out of order: the model, the list, the
// messages and the cache files must end exactly as the one-by-one run leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "CatalogueFixture.h"
#include "catalogue/OrderedCalls.h"

namespace updatedeck::testing {
namespace {

// Code 05 places entries by position and filters no versions, so every entry with a usable history
// gets a row.
constexpr const char* kSerial = "968390000105";
constexpr int kEntries = 24;
constexpr int kInFlight = 8;

// Delays for replies in flight together: the first request is answered only once another has
// been (within a generous bound), so the replies surely come back out of order however the
// threads are scheduled; the others answer sooner the later they are, for more orders still.
std::function<std::chrono::milliseconds(int)> OutOfOrder(const FakeCatalogueService& soap) {
    auto first = std::make_shared<std::atomic<bool>>(true);
    return [&soap, first](int softId) {
        if (first->exchange(false)) {
            const std::size_t before = soap.historyReplyOrder().size();
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (soap.historyReplyOrder().size() == before &&
                   std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return std::chrono::milliseconds(0);
        }
        return std::chrono::milliseconds(2 * (kEntries + 100 - softId));
    };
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
            if (i % 5 == 0) {
                continue;
            }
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
        if (inFlight > 1) {
            fixture.soap.historyDelay = OutOfOrder(fixture.soap);
        }
        fixture.Load(kSerial, VariantRadio::BenzObd, inFlight);
        outcomes.push_back(Observe(fixture, languages));
    }
    ExpectSameResult(outcomes[0], outcomes[1]);
    EXPECT_EQ(outcomes[0].rows.size(), 1u + kEntries - kEntries / 5 - kEntries / 7);
}

TEST(ConcurrentHistoryTest, RefreshEndsAsOneByOne) {
    const std::vector<int> languages = {4};
    std::vector<Outcome> outcomes;
    for (int inFlight : {1, kInFlight}) {
        CatalogueFixture fixture;
        FillCatalogue(fixture.soap, languages);
        if (inFlight > 1) {
            fixture.soap.historyDelay = OutOfOrder(fixture.soap);
        }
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
        fixture.Load(kSerial, VariantRadio::BenzObd, 1);
        // Entry 3 has no Spanish history: the prefetch ends there.
        fixture.soap.histories.erase({103, 5});
        if (inFlight > 1) {
            fixture.soap.historyDelay = OutOfOrder(fixture.soap);
        }
        FixedVariantSource variant({});
        fixture.Queries(kSerial, inFlight).PrefetchHistories(variant);
        outcomes.push_back(Observe(fixture, languages));
    }
    EXPECT_TRUE(outcomes[0].state == outcomes[1].state);
    EXPECT_EQ(outcomes[0].cacheFiles, outcomes[1].cacheFiles);
    EXPECT_EQ(outcomes[0].messages, outcomes[1].messages);
    const std::string french = outcomes[1].cacheFiles[1];
    EXPECT_NE(french.find("[103]"), std::string::npos) << french;
    EXPECT_EQ(outcomes[1].cacheFiles[2].find("[103]"), std::string::npos) << "Spanish of 103";
    EXPECT_EQ(french.find("[104]"), std::string::npos) << "nothing after the stop";
}

TEST(ConcurrentHistoryTest, NoMoreThanTheBoundInFlight) {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int most = 0;
    std::vector<int> applied;
    RunInOrder(
        40, 4,
        [&](int i) {
            std::unique_lock lock(mutex);
            most = std::max(most, ++running);
            changed.notify_all();
            // The first call holds on until the bound is reached (within a generous limit), so
            // the test sees the calls in flight together however the threads are scheduled.
            if (i == 0) {
                changed.wait_for(lock, std::chrono::seconds(20), [&] { return running >= 4; });
            } else {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(40 - i));
                lock.lock();
            }
            --running;
            return i;
        },
        [&](int i, int reply) {
            EXPECT_EQ(i, reply);
            applied.push_back(i);
            return i < 30;
        });
    EXPECT_EQ(most, 4) << "the bound is used and never passed";
    EXPECT_EQ(applied.size(), 31u);
    EXPECT_TRUE(std::ranges::is_sorted(applied));
}

}  // namespace
}  // namespace updatedeck::testing
