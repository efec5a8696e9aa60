// The termios port and the whole upgrade against the virtual scanner on a pseudo-terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "Recorders.h"
#include "ScannerRunner.h"
#include "device/CCom.h"
#include "device/DeviceCommands.h"
#include "device/DevicePortFinder.h"
#include "device/FirmwareUpgrade.h"
#include "net/JsonText.h"
#include "support/RecordingMessageSink.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

TEST(CCom, OpensExclusivelyAndTellsBusyFromMissing) {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    // The test keeps its own slave descriptor open, which holds the pair together while the ports
    // under test open and close it. That descriptor does not count as a holder: the first
    // `OpenPort` still succeeds.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    CCom first;
    CCom second;
    ASSERT_TRUE(first.OpenPort(name));
    const PortOpenResult busy = second.OpenPort(name);
    EXPECT_EQ(busy.error, PortError::Busy);
    // This process holds the port, and the message says so.
    EXPECT_NE(busy.detail.find(", pid " + std::to_string(getpid()) + ")"), std::string::npos)
        << busy.detail;
    EXPECT_EQ(second.OpenPort("/nonexistent/ttyX").error, PortError::NotFound);
    TempDir dir;
    // A regular file exists and can be opened, so it must be told apart from a missing path by not
    // being a terminal.
    EXPECT_EQ(second.OpenPort(dir.write("plain", "")).error, PortError::NotATerminal);
    first.ClosePort();
    first.ClosePort();  // harmless when closed
    EXPECT_TRUE(second.OpenPort(name)) << "free again once closed";
    close(slave);
    close(master);
}

TEST(CCom, ReadByteNeverWaitsAndWritingDropsUnreadInput) {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    CCom port;
    ASSERT_TRUE(port.OpenPort(name));
    ASSERT_TRUE(port.ApplyLineSettings({115200, 8, Parity::None, StopBits::OneAndHalf}));
    std::uint8_t byte = 0;
    // With nothing to read, `ReadByte` returns 0 at once; waiting is left to `WaitForInput`, which
    // reports the end of its time as `TimedOut`.
    EXPECT_EQ(port.ReadByte(byte), 0);
    EXPECT_EQ(port.WaitForInput(10ms), PortWait::TimedOut);

    ASSERT_EQ(write(master, "\x01\x02", 2), 2);
    // Waiting for `Ready` makes sure the two bytes have reached the port before the write.
    // Otherwise they could arrive after the input was dropped and be read below.
    ASSERT_EQ(port.WaitForInput(5000ms), PortWait::Ready);
    const std::uint8_t request[] = {0x21, 0x03};
    EXPECT_EQ(port.WriteBytes(request, 2), 2u);
    EXPECT_EQ(port.ReadByte(byte), 0) << "the stale answer bytes were dropped";
    // What the port wrote comes out at the master, which shows that dropping the input did not
    // touch the request itself.
    char echo[2] = {};
    EXPECT_EQ(read(master, echo, 2), 2);
    EXPECT_EQ(echo[0], 0x21);

    close(master);  // the device goes away
    // Closing the master hangs up the slave side. The wait must report that as `Broken`, distinct
    // from a time-out, and a write then returns 0 bytes.
    EXPECT_EQ(port.WaitForInput(5000ms), PortWait::Broken);
    EXPECT_EQ(port.WriteBytes(request, 2), 0u);
    close(slave);
}

class PtyScannerTest : public ::testing::Test {
  protected:
    PtyScannerTest() {
        // All three roots lie in the test's own folder, so a real device on the machine is neither
        // found nor touched.
        config.sysRoot = dir.file("sys");
        config.devRoot = dir.file("dev");
        config.storeDir = dir.file("store");
    }

    static CComComm::Options FastReset() {
        CComComm::Options options;
        // These tests run on the system clock, where the wait after a reset costs real time.
        options.resetWait = 10ms;
        return options;
    }

    // Finds the announced port as the presence watch would, and opens the link.
    bool Connect() {
        // The search needs a scanner that has already announced itself under `sysRoot`, so the
        // runner must be started before this is called.
        link.SetPortName(FindDevicePort(config.sysRoot, config.devRoot));
        return link.OpenDeviceLink();
    }

    std::string MakePackage() {
        // A.BIN and B.BIN each fit into one chunk, while C.BIN needs several, which lets a test
        // break off in the middle of a file. INFO.TXT is required: a folder without a name
        // beginning with IN is refused.
        for (const auto& [name, size] : std::vector<std::pair<std::string, int>>{
                 {"A.BIN", 100}, {"B.BIN", 5000}, {"C.BIN", 20000}, {"INFO.TXT", 7}}) {
            std::string bytes(static_cast<std::size_t>(size), '\0');
            for (int i = 0; i < size; ++i) {
                // The contents depend on position and size, so shifted or exchanged data shows up
                // in a comparison. A.BIN starts with 0x64, 0x6B, while B.BIN starts with 0x88,
                // since 5000 is 0x1388.
                bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 7 + size) & 0xFF);
            }
            dir.write("pc/UpradeDataFile/" + name, bytes);
        }
        return dir.file("pc/UpradeDataFile");
    }

    // The order of these members matters: `ui`, `comm` and `link` are built from references to
    // members above them, and destruction runs the other way round, with the folder going last.
    TempDir dir;
    scanner::ScannerConfig config;
    CCom port;
    testing::RecordingMessageSink messages;
    testing::RecordingProgress progress;
    testing::RecordingControls controls;
    DeviceUi ui{messages, progress, controls, testing::TestTexts()};
    CComComm comm{port, SystemClock::Instance(), nullptr, FastReset()};
    DeviceLink link{comm, SystemClock::Instance(), &ui, DeviceTimings::Uniform(3000ms, 5ms)};
};

TEST_F(PtyScannerTest, IdentityOfTheAnnouncedScanner) {
    testing::ScannerRunner scanner(config);
    ASSERT_TRUE(scanner.Started()) << scanner.Error();
    ASSERT_TRUE(Connect());
    EXPECT_EQ(link.PortName(), dir.file("dev/ttyACM0"));
    const auto identity = ReadDeviceIdentity(link);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->sn, config.identity[1]);
    EXPECT_TRUE(ReadVersionInfo(link));
}

TEST_F(PtyScannerTest, SwitchByReattachingFindsTheNewPort) {
    config.modeStatus = 1;
    config.switchMethod = 1;
    testing::ScannerRunner scanner(config);
    ASSERT_TRUE(scanner.Started()) << scanner.Error();
    // The wait after the reset is what gives a re-attaching device time to come back.
    CComComm::Options options;
    options.resetWait = 500ms;
    // A second link layer on the same port, because the fixture's own has the short reset wait.
    // The fixture's `comm` is never opened in this test.
    CComComm patientComm{port, SystemClock::Instance(), nullptr, options};
    DeviceLink patientLink{patientComm, SystemClock::Instance(), &ui,
                           DeviceTimings::Uniform(3000ms, 5ms)};
    // The name found here belongs to the port before the switch. After re-attaching, the link has
    // to find the port anew by itself.
    patientLink.SetPortName(FindDevicePort(config.sysRoot, config.devRoot));
    ASSERT_TRUE(patientLink.OpenDeviceLink());
    EXPECT_TRUE(PrepareDownloadMode(patientLink));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(ReadDeviceIdentity(patientLink)) << "the link works on the new port";
}

TEST_F(PtyScannerTest, UpgradeThroughNoiseBetweenFrames) {
    config.garbage = true;
    testing::ScannerRunner scanner(config);
    ASSERT_TRUE(scanner.Started()) << scanner.Error();
    ASSERT_TRUE(Connect());
    const std::string folder = MakePackage();
    FirmwareUpgrade upgrade(link, ui);
    EXPECT_TRUE(upgrade.SendPackageFolder(folder));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"UpgradeSuccess"});
    // The core is changed by the serving thread, so its counters are read only after `Stop` has
    // joined that thread.
    const auto& core = scanner.Stop().Core();
    EXPECT_EQ(core.Restarts(), 1);
    // The stored file must equal the sent one byte for byte, so no noise may have got into the
    // data.
    EXPECT_EQ(dir.read("store/files/C.BIN"), dir.read("pc/UpradeDataFile/C.BIN"));
}

TEST_F(PtyScannerTest, PulledCableThenResumedRun) {
    const std::string folder = MakePackage();
    config.disconnectAfterChunks = 3;  // A.BIN, B.BIN and the first chunk of C.BIN
    {
        // The block ends the first scanner before the second starts on the same folders. The store
        // stays on disk, and the resumed run depends on what it holds.
        testing::ScannerRunner scanner(config);
        ASSERT_TRUE(scanner.Started()) << scanner.Error();
        ASSERT_TRUE(Connect());
        FirmwareUpgrade upgrade(link, ui);
        EXPECT_FALSE(upgrade.SendPackageFolder(folder));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"InitUsbInfo\r\nInitUsbHint"});
        EXPECT_TRUE(scanner.Stop().HungUp());
        // The announced port must disappear with the hang-up, or the next search could find a dead
        // device.
        EXPECT_FALSE(std::filesystem::exists(dir.file("dev/ttyACM0")));
    }
    // The recorder collects messages across runs; clearing it lets the second run be compared on
    // its own.
    messages.clear();
    config.disconnectAfterChunks = -1;
    testing::ScannerRunner scanner(config);
    ASSERT_TRUE(scanner.Started()) << scanner.Error();
    ASSERT_TRUE(Connect());
    FirmwareUpgrade upgrade(link, ui);
    EXPECT_TRUE(upgrade.SendPackageFolder(folder));
    // Only files that arrived whole are skipped. C.BIN had just its first chunk stored, so it is
    // started again from the beginning, followed by INFO.TXT, which was never reached.
    EXPECT_EQ(upgrade.Skips().names, (std::vector<std::string>{"A.BIN", "B.BIN"}));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"UpgradeSuccess"});
    const auto& core = scanner.Stop().Core();
    EXPECT_EQ(core.FilesStarted(), (std::vector<std::string>{"C.BIN", "INFO.TXT"}));
    EXPECT_EQ(dir.read("store/files/C.BIN"), dir.read("pc/UpradeDataFile/C.BIN"));
}

#ifdef UPDATEDECK_CLI
// Runs updatedeck-cli with the settings' roots pointing at the scanner; gives its exit status and
// what it printed on standard output.
int RunCli(const TempDir& dir, const scanner::ScannerConfig& config, const std::string& args,
           std::string& output) {
    dir.write("app/Settings.ini",
              "[Device]\nSysRoot=" + config.sysRoot + "\nDevRoot=" + config.devRoot + "\n");
    // The shell splits `args` into separate arguments, so one string can hold a command with its
    // options. Standard error goes to cli.err, which each run overwrites, and so stays out of
    // `output`.
    const std::string command = std::string(UPDATEDECK_CLI) + " --app-dir " + dir.file("app") +
                                " " + args + " 2>" + dir.file("cli.err");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) {
        // The text is appended, so a caller that wants to look at one run alone clears `output`
        // first.
        output += buffer;
    }
    const int status = pclose(pipe);
    // `pclose` gives a wait status, which has to be unpacked to get the exit code. -1 stands for a
    // program that could not be started or did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command-line program finds the scanner through the settings' roots, prints its identity
// and sends it a package folder, with its exit status telling how the upgrade ended.
TEST_F(PtyScannerTest, CommandLineDeviceInfoAndUpgrade) {
    // The program runs as a process of its own and opens the port exclusively, so the fixture's
    // link stays closed throughout; calling `Connect` here would make the port busy.
    testing::ScannerRunner scanner(config);
    ASSERT_TRUE(scanner.Started()) << scanner.Error();
    std::string output;
    EXPECT_EQ(RunCli(dir, config, "device info", output), 0);
    // The line break belongs to the search text, so a longer value that merely begins with the
    // serial number does not match.
    EXPECT_NE(output.find("SN=" + config.identity[1] + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Product=" + config.versions[3] + "\n"), std::string::npos);
    // The ID holds the owner's account password: masked unless asked for.
    const std::string& id = config.identity[0];
    // The mask has one star for each character. The search after it covers the whole output, so
    // the ID may not slip out on another line either.
    EXPECT_NE(output.find("ID=" + std::string(id.size(), '*') + "\n"), std::string::npos);
    EXPECT_EQ(output.find(id), std::string::npos) << output;
    output.clear();
    EXPECT_EQ(RunCli(dir, config, "device info --show-secrets", output), 0);
    EXPECT_NE(output.find("ID=" + id + "\n"), std::string::npos) << output;
    // The same fields as one JSON document, masked the same way.
    for (const bool showSecrets : {false, true}) {
        output.clear();
        const std::string args =
            showSecrets ? "device info --json --show-secrets" : "device info --json";
        EXPECT_EQ(RunCli(dir, config, args, output), 0);
        const auto document = ParseJsonReply(output);
        ASSERT_TRUE(document) << output;
        EXPECT_EQ((*document)["ID"].asString(), showSecrets ? id : std::string(id.size(), '*'));
        EXPECT_EQ((*document)["SN"].asString(), config.identity[1]);
        EXPECT_EQ((*document)["Product"].asString(), config.versions[3]);
        // The exact count makes the test fail when a field is added or lost, even one that is not
        // checked by name above.
        EXPECT_EQ((*document).size(), 9u) << output;
    }

    const std::string folder = MakePackage();
    // The exit status is 0 for a finished upgrade, 1 for one that failed and 2 for a command line
    // that cannot be used, such as `--folder` without a value below.
    EXPECT_EQ(RunCli(dir, config, "device upgrade --folder " + folder, output), 0)
        << dir.read("cli.err");
    EXPECT_NE(dir.read("cli.err").find("progress: 100 %"), std::string::npos);
    EXPECT_EQ(dir.read("store/files/C.BIN"), dir.read("pc/UpradeDataFile/C.BIN"));

    std::filesystem::remove(folder + "/INFO.TXT");
    EXPECT_EQ(RunCli(dir, config, "device upgrade --folder " + folder, output), 1);
    // After the failure message, which step failed and why.
    EXPECT_NE(dir.read("cli.err").find("reading the package folder " + folder +
                                       ": no file whose name begins with IN"),
              std::string::npos)
        << dir.read("cli.err");
    EXPECT_EQ(RunCli(dir, config, "device upgrade --folder", output), 2);

    // The scanner is stopped before its announcement is removed, so the last run finds no port at
    // all, as opposed to one that does not answer.
    scanner.Stop();
    std::filesystem::remove_all(config.sysRoot);
    EXPECT_EQ(RunCli(dir, config, "device info", output), 1) << "no scanner announced";
}
#endif

}  // namespace
}  // namespace updatedeck
