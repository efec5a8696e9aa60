/*
 * Starts the command line tool as a child process and compares its exit status and standard output
 * with a history whose content is known. The fixture writes that history into a temporary app
 * folder through InstallHistory and then adds an unfinished line by hand. Each test calls Run,
 * which points the tool at the same folder. Between them the tests cover the tab-separated text
 * with its filters, the JSON form, clashing options and a history file that does not exist.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "net/JsonText.h"
#include "storage/CardIdentity.h"
#include "storage/InstallHistory.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

// `updatedeck-cli history` over a history of two cards of one scanner (one of them mounted in
// two places), the scanner itself and a card of another scanner, ended by a torn line.
class HistoryCommand : public ::testing::Test {
  protected:
    // Records go in oldest first, so newest-first output has to reverse the file. The fragment
    // must come last and has no newline: the tests expect the four whole records before it to be
    // unaffected.
    HistoryCommand() {
        const InstallHistory history = InstallHistory::InAppDir(app.path());
        Add(history, "2026-12-01T08:00:00Z", {Card, "968390000105", "/media/a"}, "V11.10", "V11.20",
            "");
        Add(history, "2026-12-02T08:00:00Z", {Device, "968390000105", ""}, "", "V11.30", "");
        Add(history, "2026-12-03T08:00:00Z", {Card, "968390000106", "/media/a"}, "V11.30", "V11.30",
            "CardFull");
        // The tab in this mount point is deliberate: a tab also separates the printed columns, so
        // the text output has to escape it while JSON must give it back unchanged.
        Add(history, "2026-12-04T08:00:00Z", {Card, "968390000105", "/media/b\tc"}, "V11.20",
            "V11.30", "");
        std::FILE* file = std::fopen(history.path().c_str(), "a");
        std::fputs("{\"time\":\"2026-12-05T08:00:00Z\",\"tar", file);
        std::fclose(file);
    }
    static constexpr InstallTarget::Kind Card = InstallTarget::Kind::Card;
    static constexpr InstallTarget::Kind Device = InstallTarget::Kind::Device;

    // An empty failure means the install succeeded. Returning void matters, because ASSERT_TRUE
    // does not compile in a constructor or in a function that returns a value.
    static void Add(const InstallHistory& history, const std::string& time, InstallTarget target,
                    const std::string& from, const std::string& to, const std::string& failure) {
        InstallRecord record;
        record.time = time;
        record.target = std::move(target);
        record.name = "BENZ";
        record.package = "BENZ";
        record.from = from;
        record.to = to;
        record.lanId = 1001;
        record.installed = failure.empty();
        record.failureKey = failure;
        record.bytes = 1000;
        // Only successful card installs list files, with the target version in the path. The
        // record to V11.30 gets HB2/VEHICLES/BENZ/V11.30/BENZ.BIN; the scanner's record and the
        // CardFull one get none.
        if (record.target.kind == Card && record.installed) {
            record.files = {{"HB2/VEHICLES/BENZ/" + to + "/BENZ.BIN", 6, 0x12345678}};
        }
        ASSERT_TRUE(history.Append(record).ok);
    }

    // Output is appended to out, so a caller that reuses the string must clear it first. The
    // options go to the shell as they are, so paths in them need their own quotes. Standard error
    // goes to a file and stays out of the comparison.
    int Run(const std::string& options, std::string& out) const {
        const std::string command = std::string(UPDATEDECK_CLI_BINARY) + " --app-dir '" +
                                    app.path() + "' history " + options + " 2>'" +
                                    app.file("stderr") + "'";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            out += buffer;
        }
        // pclose waits for the child and returns a wait status, not the exit code; WEXITSTATUS
        // takes the code out, such as the 2 of a usage error.
        return WEXITSTATUS(pclose(pipe));
    }

    TempDir app;
};

TEST_F(HistoryCommand, PrintsTheRecordsNewestFirst) {
    struct Case {
        std::string options;
        std::vector<const char*> lines;
    };
    // The doubled backslash makes the expected text a literal \011, the octal code of the tab, so
    // the line still splits into six columns.
    const char* const onB =
        "2026-12-04T08:00:00Z\t968390000105(/media/b\\011c)\tBENZ\tV11.20\t"
        "V11.30\tinstalled\n";
    const char* const full =
        "2026-12-03T08:00:00Z\t968390000106(/media/a)\tBENZ\tV11.30\t"
        "V11.30\tfailed:CardFull\n";
    // An empty starting version keeps its column, hence the two tabs in a row; an empty mount
    // point drops the parentheses too.
    const char* const scanner = "2026-12-02T08:00:00Z\t968390000105\tBENZ\t\tV11.30\tinstalled\n";
    const char* const onA =
        "2026-12-01T08:00:00Z\t968390000105(/media/a)\tBENZ\tV11.10\t"
        "V11.20\tinstalled\n";
    // This folder's path is in no record, so the --card case can only find its two records through
    // the serial in the identity written here.
    TempDir card;
    ASSERT_TRUE(WriteCardIdentity(card.path(), {"968390000105", "pw"}).ok);
    TempDir blank;
    const Case cases[] = {
        {"", {onB, full, scanner, onA}},
        {"--serial 968390000105", {onB, scanner, onA}},
        {"--serial 968390000199", {}},
        // The card of 968390000105, wherever it was mounted; not the scanner itself.
        {"--card '" + card.path() + "'", {onB, onA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string expected;
        for (const char* line : c.lines) {
            expected += line;
        }
        std::string out;
        EXPECT_EQ(Run(c.options, out), 0);
        EXPECT_EQ(out, expected);
    }
}

TEST_F(HistoryCommand, JsonHoldsTheWholeRecords) {
    std::string out;
    ASSERT_EQ(Run("--serial 968390000105 --json", out), 0);
    const auto document = ParseJsonReply(out);
    ASSERT_TRUE(document) << out;
    const Json::Value& records = (*document)["records"];
    ASSERT_EQ(records.size(), 3u) << out;
    EXPECT_EQ(records[0]["time"].asString(), "2026-12-04T08:00:00Z");
    EXPECT_EQ(records[0]["target"]["mountPoint"].asString(), "/media/b\tc");
    EXPECT_EQ(records[0]["files"][0]["path"].asString(), "HB2/VEHICLES/BENZ/V11.30/BENZ.BIN");
    EXPECT_EQ(records[0]["files"][0]["crc32"].asString(), "12345678");
    EXPECT_EQ(records[1]["target"]["kind"].asString(), "device");
    // The member has to be absent altogether, not present as an empty array.
    EXPECT_FALSE(records[1].isMember("files"));
    EXPECT_EQ(records[2]["from"].asString(), "V11.10");
}

TEST_F(HistoryCommand, UsageErrorsAndAMissingHistory) {
    std::string out;
    EXPECT_EQ(Run("--card /media/a --serial 968390000105", out), 2);
    std::filesystem::remove(InstallHistory::InAppDir(app.path()).path());
    out.clear();
    EXPECT_EQ(Run("", out), 0);
    EXPECT_EQ(out, "");
    out.clear();
    EXPECT_EQ(Run("--json", out), 0);
    const auto document = ParseJsonReply(out);
    ASSERT_TRUE(document) << out;
    // The size alone proves little, since a missing member reads as a null value whose size is
    // also 0.
    EXPECT_TRUE((*document)["records"].isArray());
    EXPECT_EQ((*document)["records"].size(), 0u);
}

}  // namespace
}  // namespace updatedeck
