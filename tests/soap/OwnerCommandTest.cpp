// updatedeck-cli owner against the simulator.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "SimFixture.h"
#include "app/Texts.h"
#include "net/JsonText.h"

namespace updatedeck {
namespace {

using testing::SimFixture;
using testing::TempDir;

struct CliRunResult {
    // Stays -1 when the command did not exit by itself, for example when a signal ended it.
    int status = -1;
    std::string output;  // standard output, then standard error
};

// Runs the command through the shell, which splits args at spaces, so options and values are
// written as on a command line. The two streams go to files that each run overwrites and are
// joined afterwards: error text follows standard output whatever the order of writing.
CliRunResult RunCli(const std::string& args, const TempDir& folder) {
    const std::string command = std::string(UPDATEDECK_CLI) + " --app-dir " + folder.path() + " " +
                                args + " >" + folder.file("out") + " 2>" + folder.file("err");
    CliRunResult result;
    const int raw = std::system(command.c_str());
    // std::system gives a wait status, not the exit code: on Linux an exit with 2 comes back as
    // 512, which WEXITSTATUS turns into 2.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = folder.read("out") + folder.read("err");
    return result;
}

class OwnerCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        appDir_.write("Langs/English.ini", folderTexts());
        WriteStoredLanguage(appDir_.path(), "English");
        // SimFixture builds its service with the same namespace, so the command and the simulator
        // agree on it.
        appDir_.write("Settings.ini",
                      std::string("[Soap]\nNamespace=") + testing::kTestNamespace + "\n");
    }
    static std::string folderTexts() {
        return "[RegisterDlg]\nRequestFailed=The request failed.\n"
               "ServeTimeOut=No answer in time.\n";
    }
    TempDir appDir_;
};

// The serial belongs to Account.10001 in kAccountsIni, whose section number comes back as cc.
TEST_F(OwnerCommand, PrintsTheOwnerOfASerialNumber) {
    SimFixture sim;
    const auto result = RunCli(
        "owner --serial 978190000001 --endpoint " + sim.Target("/services/sysUserService").endpoint,
        appDir_);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "code=0\ncc=10001\nuserName=alice\nemail=alice@example.invalid\n");
}

TEST_F(OwnerCommand, JsonCarriesTheSameFields) {
    SimFixture sim;
    const auto result = RunCli("owner --json --serial 978190000001 --endpoint " +
                                   sim.Target("/services/sysUserService").endpoint,
                               appDir_);
    EXPECT_EQ(result.status, 0) << result.output;
    const auto document = ParseJsonReply(result.output);
    ASSERT_TRUE(document) << result.output;
    EXPECT_EQ((*document)["code"].asInt(), 0);
    // cc is a string in the JSON, while code is a number.
    EXPECT_EQ((*document)["cc"].asString(), "10001");
    EXPECT_EQ((*document)["userName"].asString(), "alice");
    EXPECT_EQ((*document)["email"].asString(), "alice@example.invalid");
}

TEST_F(OwnerCommand, FailedCallPrintsTheLoginMessageAndFails) {
    SimFixture sim;
    sim.service().SetFaultPlan({sim::SoapSimFault::Fault, "Server exploded"});
    const auto result = RunCli(
        "owner --serial 978190000001 --endpoint " + sim.Target("/services/sysUserService").endpoint,
        appDir_);
    EXPECT_EQ(result.status, 1);
    // The user sees the text from the language file, not the server's fault string.
    EXPECT_EQ(result.output, "UpdateDeck: The request failed.\n");
    // The planned fault meets each attempt, and the client makes five before it gives up.
    EXPECT_EQ(sim.service().requestCount(), 5);
}

TEST_F(OwnerCommand, MissingSerialIsAUsageError) {
    // No simulator runs here: wrong arguments end the command with 2, where a failed call would
    // give 1.
    EXPECT_EQ(RunCli("owner --endpoint http://127.0.0.1:9/x", appDir_).status, 2);
    EXPECT_EQ(RunCli("owner --serial", appDir_).status, 2);
    EXPECT_EQ(RunCli("owner --serial 1 --bogus x", appDir_).status, 2);
    // The word at fault is named in the sentence.
    appDir_.write("Langs/English.ini", std::string("[Cli]\nMissingOption=Give {1}.\n"));
    const auto result = RunCli("owner", appDir_);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "Give --serial.\n");
}

}  // namespace
}  // namespace updatedeck
