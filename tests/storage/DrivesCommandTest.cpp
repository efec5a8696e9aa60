/*
 * Starts the command-line program as a child process and compares its standard output, error text
 * and exit status with what was put on the cards. Each test first describes disks and mounts on
 * the fake machine, then runs the program, which finds that machine through the Settings.ini the
 * fixture wrote. Standard output comes back through a pipe, while the error text lands in a file
 * of the program folder and is read from there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "FakeMachine.h"
#include "app/ProfileFile.h"
#include "app/Texts.h"
#include "net/JsonText.h"
#include "storage/CardIdentity.h"
#include "support/HostileCards.h"

namespace updatedeck {
namespace {

using testing::FakeMachine;
using testing::TempDir;

// Runs updatedeck-cli in a program folder whose settings point at the fake machine.
class DrivesCommand : public ::testing::Test {
  protected:
    // The settings hold only the paths of the sysfs tree and the mount table, so disks and mounts
    // added later in a test are still seen by the program. The language is fixed because one test
    // looks up the expected message in the English file.
    DrivesCommand() {
        std::filesystem::copy(std::string(UPDATEDECK_DATA_DIR) + "/Langs", app.file("Langs"));
        WriteStoredLanguage(app.path(), "English");
        WriteProfileString(app.file("Settings.ini"), "Device", "SysRoot", machine.sysRoot());
        WriteProfileString(app.file("Settings.ini"), "Device", "MountInfo", machine.mountInfo());
    }
    // The options go to the shell unquoted, so several words would arrive as several arguments.
    // Output is appended to `out`, so a second run needs a fresh string.
    int Run(std::string& out, const std::string& options = "") const {
        return RunCommand(std::string(UPDATEDECK_CLI_BINARY) + " --app-dir '" + app.path() +
                              "' drives " + options,
                          out);
    }
    // The shell truncates the error file at each run, so app.read("stderr") shows the latest run
    // only.
    int RunCommand(const std::string& commandLine, std::string& out) const {
        const std::string command = commandLine + " 2>'" + app.file("stderr") + "'";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[256];
        // A line longer than 255 characters arrives in pieces that are joined again here. Reading
        // to the end before pclose keeps the child from blocking on a full pipe.
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            out += buffer;
        }
        // pclose returns a wait status, not the exit code: a program that exits with 1 gives 256,
        // which WEXITSTATUS turns back into 1.
        return WEXITSTATUS(pclose(pipe));
    }

    FakeMachine machine;
    TempDir app;
};

TEST_F(DrivesCommand, PrintsEachDriveWithTheSerialNumberOnItsCard) {
    machine.AddDisk("sdb", true, FakeMachine::Bus::Usb, "sdb1");
    machine.AddDisk("sdc", true, FakeMachine::Bus::Usb, "sdc1");
    const std::string card = machine.Folder("card one");
    const std::string blank = machine.Folder("blank");
    ASSERT_TRUE(WriteCardIdentity(card, {"968390000110", "pw"}).ok);
    // The numbers follow Linux's 16 minors per disk: sdb starts at 16, so sdb1 is 8:17, and sdc1
    // is 8:33. The space in "card one" is escaped in the mount table, so the program has to decode
    // it to print this path.
    machine.Mount("8:17", "/", card, "vfat", "/dev/sdb1");
    machine.Mount("8:33", "/", blank, "vfat", "/dev/sdc1");

    std::string out;
    EXPECT_EQ(Run(out), 0);
    // The blank drive was mounted last but is expected first, as its mount point sorts first. It
    // keeps its tab, so a line has two fields even without a serial number.
    EXPECT_EQ(out, blank + "\t\n" + card + "\t968390000110\n");
    EXPECT_EQ(out.find("pw"), std::string::npos);

    // The same drives as one JSON document, the card's password left out as well.
    std::string json;
    EXPECT_EQ(Run(json, "--json"), 0);
    const auto document = ParseJsonReply(json);
    ASSERT_TRUE(document) << json;
    const Json::Value& drives = (*document)["drives"];
    ASSERT_EQ(drives.size(), 2u) << json;
    EXPECT_EQ(drives[0]["mountPoint"].asString(), blank);
    EXPECT_EQ(drives[0]["serialNo"].asString(), "");
    EXPECT_EQ(drives[1]["mountPoint"].asString(), card);
    EXPECT_EQ(drives[1]["serialNo"].asString(), "968390000110");
    EXPECT_EQ(json.find("pw"), std::string::npos);
}

TEST_F(DrivesCommand, SaysSoWhenNoCardIsInserted) {
    // This mount has no disk behind it. It also makes the mount table exist, since the fake
    // machine writes that file only when something is mounted.
    machine.Mount("0:26", "/", machine.Folder("tmp"), "tmpfs", "tmpfs");
    std::string out;
    EXPECT_EQ(Run(out), 0);
    EXPECT_EQ(out, "");
    const std::string languageFile = LanguageFile(app.path(), "English");
    // Both halves of the message come from the language file, so rewording a text does not break
    // the test.
    EXPECT_EQ(app.read("stderr"), LoadText(languageFile, "UpdateDeckDlg", "MessageBoxHint") + ": " +
                                      LoadText(languageFile, "UpdateDeck", "InsertTFCard") + "\n");
}

TEST_F(DrivesCommand, JsonOfNoCardIsAnEmptyList) {
    machine.Mount("0:26", "/", machine.Folder("tmp"), "tmpfs", "tmpfs");
    std::string out;
    EXPECT_EQ(Run(out, "--json"), 0);
    const auto document = ParseJsonReply(out);
    ASSERT_TRUE(document) << out;
    // The size of a null Json::Value is 0 too, so only this check tells an empty list from a
    // missing member.
    EXPECT_TRUE((*document)["drives"].isArray());
    EXPECT_EQ((*document)["drives"].size(), 0u);
}

TEST_F(DrivesCommand, HostileCardsAreListedWithoutTheirIdentityAndNeverHang) {
    // One removable drive per hostile card, and a sound card after them.
    TempDir outside;
    testing::MakeOutside(outside.path());
    std::string expected;
    std::vector<std::string> refused;
    int disk = 0;
    // The name is built before `disk` is raised and the number after it: the first call gives sdb1
    // with 8:17, the second sdc1 with 8:33. Single letters last up to sdz.
    const auto addCard = [&](const std::string& folderName) {
        const std::string name = std::string("sd") + static_cast<char>('b' + disk);
        machine.AddDisk(name, true, FakeMachine::Bus::Usb, name + "1");
        const std::string folder = machine.Folder(folderName);
        machine.Mount("8:" + std::to_string(16 * ++disk + 1), "/", folder, "vfat",
                      "/dev/" + name + "1");
        return folder;
    };
    for (const testing::HostileCard& hostile : testing::HostileCards()) {
        const std::string card = addCard(std::string("card ") + static_cast<char>('a' + disk));
        // Only a card whose make() returns true must be named in the error text. The drive is
        // expected in the list with an empty serial number either way.
        if (hostile.make(card, outside.path())) {
            refused.push_back(card + "/" + hostile.entry + ": ");
        }
        expected += card + "\t\n";
    }
    // The name sorts after "card a", "card b" and so on, so its line comes last. It shows that the
    // cards before it do not end the listing.
    const std::string sound = addCard("sound card");
    ASSERT_TRUE(WriteCardIdentity(sound, {"968390000110", "pw"}).ok);
    expected += sound + "\t968390000110\n";

    // A FIFO read without O_NONBLOCK would wait for a writer forever: a time-out makes that a
    // failure instead of a stuck test.
    std::string out;
    // Run cannot put a command in front of the program, so the line is built here. When the time
    // is up, timeout exits with 124 and the check for 0 fails.
    EXPECT_EQ(RunCommand("timeout 60 " + std::string(UPDATEDECK_CLI_BINARY) + " --app-dir '" +
                             app.path() + "' drives",
                         out),
              0);
    EXPECT_EQ(out, expected);
    const std::string errors = app.read("stderr");
    for (const std::string& entry : refused) {
        EXPECT_NE(errors.find("The card is not used: " + entry), std::string::npos)
            << entry << " in " << errors;
    }
    EXPECT_EQ(errors.find("999999999999"), std::string::npos) << errors;
    EXPECT_EQ(outside.read("id_rsa"), testing::kOutsideIdentity);
}

TEST_F(DrivesCommand, FindsTheVirtualCard) {
    TempDir machineRoot;
    std::string card;
    ASSERT_EQ(
        RunCommand(std::string(UPDATEDECK_VIRTUAL_CARD_BINARY) + " '" + machineRoot.path() +
                       "/m' --serial 978190000012 --password pw --app-dir '" + app.path() + "'",
                   card),
        0);
    EXPECT_EQ(card, machineRoot.path() + "/m/TF CARD\n");
    std::string out;
    // Run passes nothing about machineRoot, so the program folder that both programs are given is
    // what leads to the card.
    EXPECT_EQ(Run(out), 0);
    EXPECT_EQ(out, machineRoot.path() + "/m/TF CARD\t978190000012\n");
}

}  // namespace
}  // namespace updatedeck
