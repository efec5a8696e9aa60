// The desktop notice against a fake notification service on a private bus, which stands in for
// the session bus (ctest runs this program under dbus-run-session).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "FakeNotifications.h"
#include "app/DesktopNotifier.h"

namespace updatedeck {
namespace {

using testing::FakeNotifications;

// The notices the service has once `count` have come, or after a bound far above what it takes.
std::vector<FakeNotifications::Notice> NoticesOnce(const FakeNotifications& service,
                                                   std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (service.Notices().size() < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return service.Notices();
}

class NotificationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::optional<std::string> address = testing::PrivateBusAddress();
        if (!address) {
            GTEST_SKIP() << testing::kNoPrivateBus;
        }
        address_ = *address;
    }

    std::string address_;
};

TEST_F(NotificationsTest, ANoticeReachesTheServiceOnceWithItsTexts) {
    FakeNotifications service(address_);
    ASSERT_TRUE(service.Ready());
    SessionBusNotifier notifier;
    notifier.Notify("The download has ended", "Card E:\\ is up to date.");
    EXPECT_EQ(
        NoticesOnce(service, 1),
        (std::vector<FakeNotifications::Notice>{
            {"UpdateDeck", "updatedeck", "The download has ended", "Card E:\\ is up to date."}}));
    notifier.Notify("The download has ended", "again");
    EXPECT_EQ(NoticesOnce(service, 2).size(), 2u) << "each notice is one call";
}

// No service, or no session bus at all: nothing to see, and nothing goes wrong.
TEST_F(NotificationsTest, WithoutTheServiceOrTheBusNothingHappens) {
    SessionBusNotifier notifier;
    notifier.Notify("The download has ended", "no service on the bus");
    const std::string address = address_;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    notifier.Notify("The download has ended", "no bus");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    FakeNotifications service(address_);
    ASSERT_TRUE(service.Ready());
    notifier.Notify("The download has ended", "the service is back");
    EXPECT_EQ(NoticesOnce(service, 1).size(), 1u);
    EXPECT_EQ(service.Notices().front().body, "the service is back");
}

}  // namespace
}  // namespace updatedeck
