// Which version the "Installed version" column shows for a row: the one the install history
// last installed on the target the user works on, else "Version.ini"'s.
#include <gtest/gtest.h>

#include <fstream>

#include "catalogue/InstalledColumn.h"
#include "storage/CardIdentity.h"
#include "storage/InstallHistory.h"
#include "storage/InstalledVersions.h"
#include "storage/StorageLayout.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

constexpr const char* kCardSerial = "968390000105";
constexpr const char* kDeviceSerial = "968390000101";

InstallRecord Install(InstallTarget target, const std::string& name, const std::string& from,
                      const std::string& to, bool installed = true) {
    InstallRecord record;
    record.time = "2026-12-14T20:52:33Z";
    record.target = std::move(target);
    record.name = name;
    record.from = from;
    record.to = to;
    record.installed = installed;
    if (!installed) {
        record.failureKey = "CardFull";
    }
    return record;
}

// A history with BENZ updated from V1 to V2 on the card of 968390000105 (mounted elsewhere
// then), a V3 given up on it, V5 sent to the scanner 968390000101, and a last record cut short
// by a crash. "Version.ini" holds what this PC last installed anywhere.
class InstalledColumnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const InstallTarget card{InstallTarget::Kind::Card, kCardSerial, "/media/user/OLD"};
        const InstallTarget device{InstallTarget::Kind::Device, kDeviceSerial, {}};
        const InstallHistory history = InstallHistory::InAppDir(app.path());
        for (const InstallRecord& record :
             {Install(card, "BENZ", "V0", "V1"), Install(card, "BENZ", "V1", "V2"),
              Install(card, "BENZ", "V2", "V3", false), Install(device, "BENZ", "V0", "V5")}) {
            ASSERT_TRUE(history.Append(record).ok);
        }
        std::ofstream(InstallHistoryFile(app.path()), std::ios::app)
            << R"({"time":"2026-12-14T21:00:00Z","target":{"kind":"card","serial":"96839)";
        ASSERT_TRUE(WriteInstalledVersion(app.path(), "BENZ", "V9").ok);
        ASSERT_TRUE(WriteInstalledVersion(app.path(), "FORD", "V4").ok);
        ASSERT_TRUE(WriteCardIdentity(card105.path(), {kCardSerial, "pw"}).ok);
        ASSERT_TRUE(WriteCardIdentity(card117.path(), {"968390000117", "pw"}).ok);
    }

    TempDir app;
    TempDir card105;  // the card of the history, mounted somewhere else now
    TempDir card117;  // another scanner's card, never installed onto
};

TEST_F(InstalledColumnTest, FollowsTheCardTheScannerOrTheSerialNumber) {
    struct Case {
        const char* what;
        SignedInTarget target;
        const char* benz;
    };
    const Case cases[] = {
        {"the card, known by its identity wherever it is mounted",
         {card105.path(), "", "968390000117"},
         "V2"},
        {"a card chosen comes before the scanner connected",
         {card105.path(), kDeviceSerial, kDeviceSerial},
         "V2"},
        {"a card the history does not know", {card117.path(), kDeviceSerial, kCardSerial}, "V9"},
        {"the scanner connected", {"", kDeviceSerial, kCardSerial}, "V5"},
        {"a scanner the history does not know", {"", "968390000117", kCardSerial}, "V9"},
        {"the serial number signed in: its cards count", {"", "", kCardSerial}, "V2"},
        {"the serial number signed in: its scanner counts", {"", "", kDeviceSerial}, "V5"},
        {"a serial number the history does not know", {"", "", "968390000117"}, "V9"},
        {"no target at all", {}, "V9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InstalledColumn column = InstalledColumn::Read(app.path(), c.target);
        EXPECT_EQ(column.Version("BENZ"), c.benz);
        EXPECT_EQ(column.Version("FORD"), "V4") << "a row the target never got";
        EXPECT_EQ(column.Version("AUDI"), "");
    }
}

// A card without an identity file can only be told by where it is mounted.
TEST_F(InstalledColumnTest, ACardWithoutIdentityByItsMountPoint) {
    TempDir bare;
    const std::vector<InstallRecord> records = {
        Install({InstallTarget::Kind::Card, "", bare.path() + "/"}, "BENZ", "", "V7"),
        Install({InstallTarget::Kind::Card, "", "/media/user/ELSE"}, "BENZ", "V7", "V8")};
    const InstalledColumn column(app.path(), records,
                                 SignedInTarget{bare.path(), "", ""}.Resolve());
    EXPECT_EQ(column.Version("BENZ"), "V7");
}

}  // namespace
}  // namespace updatedeck
