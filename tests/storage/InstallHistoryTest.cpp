#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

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

// `prefix` and the number, as record fields spell versions and serials.
std::string Numbered(std::string prefix, int number) {
    prefix += std::to_string(number);
    return prefix;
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

// Only a regular file is the history: a link is not followed (its target stays as it was), a
// FIFO or a device is refused at once rather than read without end or waited on.
TEST(InstallHistory, ALinkFifoOrDeviceInItsPlaceIsRefused) {
    TempDir app;
    const std::string other = app.write("other.txt", "keep\n");
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"link to a file", [&](const std::string& at) { symlink(other.c_str(), at.c_str()); }},
        {"link to /dev/zero", [](const std::string& at) { symlink("/dev/zero", at.c_str()); }},
        {"FIFO", [](const std::string& at) { mkfifo(at.c_str(), 0600); }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const std::string path = app.file("InstallHistory.jsonl");
        std::filesystem::remove(path);
        item.make(path);
        const InstallHistory history(path);
        const InstallHistoryReading reading = history.Read();
        EXPECT_FALSE(reading.ok);
        EXPECT_NE(reading.error.find(path), std::string::npos) << reading.error;
        EXPECT_FALSE(history.Append(CardRecord("BENZ", "V11.10", "V11.20")).ok);
        EXPECT_EQ(app.read("other.txt"), "keep\n");
    }
}

// A history past its bound is read by its newest records; the next append trims the file to
// its newer half and keeps the newest record of every row on every target.
TEST(InstallHistory, AnOversizedHistoryKeepsItsNewestRecords) {
    TempDir app;
    const std::string path = app.file("InstallHistory.jsonl");
    const InstallHistory unbounded(path);
    InstallRecord otherCard = CardRecord("AUDI", "V1.00", "V1.10");
    otherCard.target.serial = "968390000999";
    ASSERT_TRUE(unbounded.Append(otherCard).ok);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(unbounded.Append(CardRecord("BENZ", "V11.10", Numbered("V", i))).ok);
    }
    const std::uint64_t bound = std::filesystem::file_size(path) / 4;
    const InstallHistory bounded(path, bound);
    const InstallHistoryReading tail = bounded.Read();
    ASSERT_TRUE(tail.ok) << tail.error;
    ASSERT_FALSE(tail.records.empty());
    EXPECT_LT(tail.records.size(), 60u);
    EXPECT_EQ(tail.records.back().to, "V199");

    ASSERT_TRUE(bounded.Append(CardRecord("BENZ", "V199", "V200")).ok);
    EXPECT_LE(std::filesystem::file_size(path), bound);
    const InstallHistoryReading trimmed = InstallHistory(path).Read();
    ASSERT_TRUE(trimmed.ok) << trimmed.error;
    ASSERT_GE(trimmed.records.size(), 3u);
    EXPECT_EQ(trimmed.records.front().target.serial, "968390000999") << "the other card's newest";
    EXPECT_EQ(trimmed.records.back().to, "V200");
}

// Processes appending at once take turns: every record arrives whole.
TEST(InstallHistory, AppendsOfSeveralProcessesStayWhole) {
    TempDir app;
    const std::string path = app.file("InstallHistory.jsonl");
    constexpr int kWriters = 4;
    constexpr int kEach = 50;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const InstallHistory history(path, 8 * 1024);
            bool ok = true;
            for (int i = 0; i < kEach; ++i) {
                InstallRecord record = CardRecord("BENZ", "V11.10", Numbered("V", i));
                record.target.serial = Numbered("9683900001", w);
                ok = history.Append(record).ok && ok;
            }
            _exit(ok ? 0 : 1);
        }
        writers.push_back(child);
    }
    for (const pid_t child : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const InstallHistoryReading reading = InstallHistory(path).Read();
    ASSERT_TRUE(reading.ok) << reading.error;
    for (int w = 0; w < kWriters; ++w) {
        const std::string serial = Numbered("9683900001", w);
        const auto last =
            std::find_if(reading.records.rbegin(), reading.records.rend(),
                         [&](const InstallRecord& r) { return r.target.serial == serial; });
        ASSERT_NE(last, reading.records.rend()) << serial;
        EXPECT_EQ(last->to, Numbered("V", kEach - 1)) << serial;
    }
    const std::string text = app.read("InstallHistory.jsonl");
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              reading.records.size())
        << "a torn line";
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
