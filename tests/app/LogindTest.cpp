// The sleep inhibitor and the bus check against a fake logind on a private bus, which stands in
// for the system bus (ctest runs this program under dbus-run-session).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "FakeLogind.h"
#include "app/SleepInhibitor.h"
#include "doctor/BusPresence.h"

namespace updatedeck {
namespace {

using testing::FakeLogind;

// Whether `condition` comes true within a bound far above what it takes.
bool Eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the clock, so one that already holds returns at once without
    // a sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class LogindTest : public ::testing::Test {
  protected:
    // A skip here also keeps the test body from running, so a body that does run finds `address_`
    // set.
    void SetUp() override {
        const std::optional<std::string> address = testing::PrivateBusAddress();
        if (!address) {
            GTEST_SKIP() << testing::kNoPrivateBus;
        }
        address_ = *address;
        // D-Bus clients look for the system bus at this address. It has to be set before an
        // inhibitor or a bus check connects, or they would reach the machine's own logind.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    }

    std::string address_;
};

TEST_F(LogindTest, HoldTakesOneBlockingLockOnSleepIdleAndTheLidUntilReleased) {
    FakeLogind logind(address_);
    ASSERT_TRUE(logind.Ready());
    LogindSleepInhibitor inhibitor;
    inhibitor.Hold("Writing the card");
    EXPECT_TRUE(inhibitor.Holding());
    EXPECT_EQ(logind.Calls(),
              (std::vector<FakeLogind::InhibitCall>{
                  {"sleep:idle:handle-lid-switch", "UpdateDeck", "Writing the card", "block"}}));
    // No wait is needed here: the fake lists the read end before it replies, and the inhibitor now
    // has the write end open.
    EXPECT_EQ(logind.HeldLocks(), 1);
    inhibitor.Hold("Writing the card");
    EXPECT_EQ(logind.Calls().size(), 1u) << "holding already asks for no second lock";
    inhibitor.Release();
    EXPECT_FALSE(inhibitor.Holding());
    // The count may fall a little later than Release returns, since the fake closes its own copy
    // of the write end on its service thread after sending the reply.
    EXPECT_TRUE(Eventually([&] { return logind.HeldLocks() == 0; }));
}

TEST_F(LogindTest, LockEndsWithItsScopeAndWithTheInhibitor) {
    FakeLogind logind(address_);
    ASSERT_TRUE(logind.Ready());
    LogindSleepInhibitor kept;
    {
        SleepBlock block(kept, "Upgrading the scanner");
        EXPECT_EQ(logind.HeldLocks(), 1);
    }
    EXPECT_TRUE(Eventually([&] { return logind.HeldLocks() == 0; })) << "the scope's end";
    {
        // Nothing calls Release on this one; its destructor alone has to let the lock go.
        LogindSleepInhibitor dropped;
        dropped.Hold("Writing the card");
        EXPECT_EQ(logind.HeldLocks(), 1);
    }
    EXPECT_TRUE(Eventually([&] { return logind.HeldLocks() == 0; })) << "the inhibitor's end";
}

TEST_F(LogindTest, WithoutALockTheRunGoesOnAndTheBusCheckSaysWhy) {
    using Answer = FakeLogind::Answer;
    struct Case {
        const char* what;
        bool logind;
        Answer answer;
    };
    // The first case starts no fake, so its Grant goes unused. The other three differ only in how
    // the fake answers.
    for (const Case& c : {Case{"no logind on the bus", false, Answer::Grant},
                          Case{"logind refuses the lock", true, Answer::Refuse},
                          Case{"logind never answers", true, Answer::Stall},
                          Case{"logind grants it", true, Answer::Grant}}) {
        SCOPED_TRACE(c.what);
        // Declared before the inhibitor, so it is destroyed after it, and made anew in each round,
        // so the bus name is free again for the next case.
        std::unique_ptr<FakeLogind> logind;
        if (c.logind) {
            logind = std::make_unique<FakeLogind>(address_, c.answer);
            ASSERT_TRUE(logind->Ready());
        }
        LogindSleepInhibitor inhibitor;
        // A hanging logind costs the run its lock, never the run itself.
        inhibitor.Hold("Writing the card");
        // Holding means a lock was granted: a refusal and a missing reply both have to leave it
        // false, as does an absent logind.
        EXPECT_EQ(inhibitor.Holding(), c.logind && c.answer == Answer::Grant);
        const SystemBusPresence presence;
        EXPECT_TRUE(presence.SystemBus());
        // A logind that refuses or stalls still counts as present; the expected value depends on
        // whether the fake runs, not on its answer.
        EXPECT_EQ(presence.Logind(), c.logind);
    }
}

}  // namespace
}  // namespace updatedeck
