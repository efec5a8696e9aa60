// The device-change watch on fake roots, as on a machine without a udev daemon: the virtual
// scanner appearing and going, and a virtual card being announced, each give one notification.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>

#include "ScannerRunner.h"
#include "device/DeviceChangeSource.h"
#include "gui/DeviceChangeWatch.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::ScannerRunner;
using testing::TempDir;

// Long enough that one plug's raw changes fall into one burst on a loaded machine.
constexpr int kQuietMs = 1000;

class DeviceChangeWatchTest : public ::testing::Test {
  protected:
    AppSettings::Device Roots() const {
        return {dir.file("sys"), dir.file("dev"), dir.file("card/mountinfo")};
    }
    scanner::ScannerConfig Scanner() const {
        scanner::ScannerConfig config;
        config.sysRoot = Roots().sysRoot;
        config.devRoot = Roots().devRoot;
        config.storeDir = dir.file("store");
        return config;
    }
    // Waits until the watch has been idle for a whole quiet time (a burst is over), within a
    // generous bound, and gives the number of notifications it produced meanwhile.
    static int Settle(QSignalSpy& spy, const DeviceChangeWatch& watch) {
        QElapsedTimer idle;
        idle.start();
        const QDeadlineTimer limit(30000);
        while (idle.elapsed() < kQuietMs && !limit.hasExpired()) {
            QTest::qWait(20);
            if (watch.settling()) {
                idle.restart();
            }
        }
        EXPECT_FALSE(watch.settling()) << "the changes never settled";
        const int count = static_cast<int>(spy.count());
        spy.clear();
        return count;
    }

    TempDir dir;
};

TEST_F(DeviceChangeWatchTest, FakeRootsAreWatchedWithoutUdev) {
    EXPECT_FALSE(DeviceChangeSource::UsesUdev(Roots()));
    DeviceChangeWatch watch(Roots(), nullptr, kQuietMs);
    EXPECT_TRUE(watch.isWatching());
}

TEST_F(DeviceChangeWatchTest, ScannerPluggedAndPulledGivesOneNotificationEach) {
    DeviceChangeWatch watch(Roots(), nullptr, kQuietMs);
    QSignalSpy spy(&watch, &DeviceChangeWatch::changed);
    {
        ScannerRunner scanner(Scanner());
        ASSERT_TRUE(scanner.Started()) << scanner.Error();
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 10000));
        EXPECT_EQ(Settle(spy, watch), 1);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 10000));
    EXPECT_EQ(Settle(spy, watch), 1);
    // Once the roots exist, a second scanner is seen as well.
    ScannerRunner again(Scanner());
    ASSERT_TRUE(again.Started());
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 10000));
}

TEST_F(DeviceChangeWatchTest, VirtualCardGivesANotification) {
    DeviceChangeWatch watch(Roots(), nullptr, kQuietMs);
    QSignalSpy spy(&watch, &DeviceChangeWatch::changed);
    const std::string command = std::string("'") + UPDATEDECK_VIRTUAL_CARD + "' '" +
                                dir.file("card") + "' --serial 978190000001 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 10000));
    EXPECT_EQ(Settle(spy, watch), 1);
    // Nothing further happens while nothing changes.
    EXPECT_EQ(Settle(spy, watch), 0);
}

}  // namespace
}  // namespace updatedeck
