#include <gtest/gtest.h>

#include <filesystem>

#include "storage/InstallHistory.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

InstallRecord CardRecord(const std::string& name, const std::string& from, const std::string& to) {
    InstallRecord record;
    record.time = "2026-12-14T20:52:33Z";
    record.target = {InstallTarget::Kind::Card, "968390000105", "/media/user/CARD"};
    record.name = name;
    record.package = "BENZ";
    record.from = from;
    record.to = to;
    record.lanId = 1001;
    record.installed = true;
    record.bytes = 4096;
    record.files = {{"HB2/VEHICLES/BENZ/" + to + "/BENZ.BIN", 6, 0x0badcafe}};
    return record;
}

// Every field survives the file, texts that would break a line or a field included, and a
// given-up install keeps the key of its message.
TEST(InstallHistory, RecordsComeBackAsWritten) {
    TempDir app;
    const InstallHistory history = InstallHistory::InAppDir(app.path());
    InstallRecord odd = CardRecord("BENZ\n\"quoted\"\ttabbed", "", "V11.20");
    odd.target.mountPoint = "/media/user/CARD\nTWO";
    InstallRecord failed;
    failed.time = "2026-12-14T21:00:00Z";
    failed.target = {InstallTarget::Kind::Device, "968390000101", ""};
    failed.name = "FORD";
    failed.to = "V09.05";
    failed.lanId = 4;
    failed.failureKey = "NoPackageFiles";
    ASSERT_TRUE(history.Append(odd).ok);
    ASSERT_TRUE(history.Append(failed).ok);

    const InstallHistoryReading reading = history.Read();
    ASSERT_TRUE(reading.ok) << reading.error;
    ASSERT_EQ(reading.records.size(), 2u);
    const InstallRecord& first = reading.records[0];
    EXPECT_EQ(first.name, odd.name);
    EXPECT_EQ(first.target.mountPoint, odd.target.mountPoint);
    EXPECT_EQ(first.target.serial, "968390000105");
    EXPECT_TRUE(first.installed);
    EXPECT_EQ(first.bytes, 4096u);
    ASSERT_EQ(first.files.size(), 1u);
    EXPECT_EQ(first.files[0].path, "HB2/VEHICLES/BENZ/V11.20/BENZ.BIN");
    EXPECT_EQ(first.files[0].size, 6u);
    EXPECT_EQ(first.files[0].crc, 0x0badcafeu);
    const InstallRecord& second = reading.records[1];
    EXPECT_EQ(second.target.kind, InstallTarget::Kind::Device);
    EXPECT_FALSE(second.installed);
    EXPECT_EQ(second.failureKey, "NoPackageFiles");
    EXPECT_EQ(second.lanId, 4);
    EXPECT_TRUE(second.files.empty());

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(history.path(), bytes));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2) << "one line a record";
}

// A crash in the middle of a record leaves its line cut short: the records before it are read,
// and the next record starts on a line of its own instead of being lost with the torn one.
// Lines that are JSON but no record are passed over as well.
TEST(InstallHistory, ATornLineCostsOnlyItsOwnRecord) {
    TempDir app;
    const InstallHistory history = InstallHistory::InAppDir(app.path());
    ASSERT_TRUE(history.Append(CardRecord("BENZ", "", "V11.20")).ok);
    std::string whole;
    ASSERT_TRUE(ReadWholeFile(history.path(), whole));
    for (const std::string& tail :
         {whole.substr(0, whole.size() / 2), std::string("{\"time\":\"x\"}\n"),
          std::string("[1,2]\n{\"target\":7}\n"), std::string("\n\n")}) {
        SCOPED_TRACE(tail);
        app.write(std::filesystem::path(history.path()).filename().string(), whole + tail);
        const InstallHistoryReading torn = history.Read();
        ASSERT_TRUE(torn.ok);
        ASSERT_EQ(torn.records.size(), 1u);
        EXPECT_EQ(torn.records[0].to, "V11.20");

        ASSERT_TRUE(history.Append(CardRecord("BENZ", "V11.20", "V11.30")).ok);
        const InstallHistoryReading after = history.Read();
        ASSERT_EQ(after.records.size(), 2u);
        EXPECT_EQ(after.records[1].from, "V11.20");
        EXPECT_EQ(after.records[1].to, "V11.30");
    }
}

TEST(InstallHistory, NoFileIsAnEmptyHistoryAndAnUnreadableOneIsAFailure) {
    TempDir app;
    const InstallHistoryReading none = InstallHistory::InAppDir(app.path()).Read();
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.records.empty());
    std::filesystem::create_directory(app.file("folder"));
    const InstallHistoryReading folder = InstallHistory(app.file("folder")).Read();
    EXPECT_FALSE(folder.ok);
    EXPECT_NE(folder.error.find(app.file("folder")), std::string::npos);
}

// The same card is the same scanner's card wherever it is mounted; a card without an identity
// is told by its mount point, with or without a trailing separator; a card is never the device.
TEST(InstallHistory, TargetsMatch) {
    using Kind = InstallTarget::Kind;
    struct Case {
        InstallTarget a;
        InstallTarget b;
        bool same;
    };
    const Case cases[] = {
        {{Kind::Card, "968390000105", "/media/a"}, {Kind::Card, "968390000105", "/media/b"}, true},
        {{Kind::Card, "968390000105", "/media/a"}, {Kind::Card, "968390000106", "/media/a"}, false},
        {{Kind::Card, "", "/media/a"}, {Kind::Card, "", "/media/a/"}, true},
        {{Kind::Card, "", "/media/a"}, {Kind::Card, "968390000105", "/media/a"}, false},
        {{Kind::Card, "968390000105", "/media/a"}, {Kind::Device, "968390000105", ""}, false},
        {{Kind::Device, "968390000105", ""}, {Kind::Device, "968390000105", ""}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Matches(c.b), c.same)
            << c.a.serial << c.a.mountPoint << " / " << c.b.serial << c.b.mountPoint;
    }
}

}  // namespace
}  // namespace updatedeck
