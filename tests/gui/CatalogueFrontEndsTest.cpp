// The main window and `updatedeck-cli catalogue` open the same catalogue against one services
// simulator, each in a program folder of its own: the language cache files they leave and the
// messages they show must be the same.
#include <sys/wait.h>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "GuiFixture.h"
#include "ServicesSimulator.h"
#include "app/AppSettings.h"
#include "app/MessageSink.h"
#include "app/Texts.h"
#include "gui/CUpdateDeckDlg.h"
#include "net/UrlTable.h"
#include "session/UpdateSession.h"
#include "support/RecordingMessageSink.h"
#include "support/SimulatorStart.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::GuiFixture;
using testing::RecordingMessageSink;
using testing::TempDir;

constexpr const char* kSerial = "968390000105";

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The download folder's files by name.
std::map<std::string, std::string> CacheFiles(const std::string& appDir) {
    std::map<std::string, std::string> files;
    const fs::path folder = fs::path(appDir) / "DownLoadSoft";
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            files[entry.path().filename().string()] = ReadWhole(entry.path());
        }
    }
    return files;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

class CatalogueFrontEnds : public GuiFixture {
  protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        sim::SimOptions options;
        options.dataDir = simDir.path();
        ASSERT_TRUE(testing::StartSimulatorOnFreePorts(simulator, options));
    }

    // A program folder with the shipped files that uses the simulator.
    void PrepareFolder(const TempDir& folder) {
        fs::copy(UPDATEDECK_DATA_DIR, folder.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::string error;
        ASSERT_TRUE(simulator->PrepareAppFolder(folder.path(), error)) << error;
        WriteStoredLanguage(folder.path(), "English");
    }

    // The window signed in as the demo account, opened as after a login; its messages and its
    // count label.
    std::vector<std::string> OpenWindow(const TempDir& folder, std::string& count) {
        folder.write("UrlXiaFa.ini", testing::UrlTableFile(*simulator));
        // A start of the program in that folder: the language as it decides it, like the CLI.
        UpdateSession session(folder.path());
        session.urls().Load(folder.file("UrlXiaFa.ini"));
        AppContext& context = session.context();
        context.settings = LoadAppSettings(folder.path());
        const auto demo = simulator->State().accounts.Find(sim::SimAccounts::kDemoName);
        EXPECT_TRUE(demo);
        context.session.appDir = folder.path();
        context.session.userId = demo ? demo->userId : "";
        context.session.token = demo ? demo->token : "";
        context.session.serialNo = context.session.serialText = kSerial;
        RecordingMessageSink messages;
        MainWindowParts parts;
        parts.messages = &messages;
        parts.findDevicePort = [] { return std::string(); };
        parts.exitProcess = [](int) {};
        parts.prefetch = false;
        parts.watchDevices = false;
        CUpdateDeckDlg window(session, parts);
        window.Open();
        count = window.controls().countLabel->text().toStdString();
        // Written as the terminal writes them, so the two lists compare line by line.
        std::vector<std::string> lines;
        for (const RecordingMessageSink::Message& message : messages.messages()) {
            lines.push_back(message.title.empty() ? message.text
                                                  : message.title + ": " + message.text);
        }
        return lines;
    }

    // The command, signed in with the demo account's password; its standard error.
    std::vector<std::string> RunCli(const TempDir& folder, int status) {
        const std::string command = std::string("'") + UPDATEDECK_CLI_BINARY + "' --app-dir '" +
                                    folder.path() + "' catalogue --serial " + kSerial +
                                    " --password " + sim::SimAccounts::kDemoPassword + " >'" +
                                    folder.file("out.txt") + "' 2>'" + folder.file("err.txt") + "'";
        const int waited = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(waited) && WEXITSTATUS(waited) == status) << folder.read("err.txt");
        return Lines(folder.read("err.txt"));
    }

    TempDir simDir;
    std::unique_ptr<sim::ServicesSimulator> simulator;
};

TEST_F(CatalogueFrontEnds, LeaveTheSameCacheFilesAndShowTheSameMessagesAndCount) {
    struct Case {
        const char* what;
        int publicCode;  // the public load's answer; 0: the normal one
        std::size_t messages;
        int cliStatus;  // a load that a query left short is no success
    };
    const Case cases[] = {{"a normal opening", 0, 0, 0}, {"the public load refused", 500, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.publicCode != 0) {
            simulator->State().soap->SetReplyCode("queryLatestPublicSofts", c.publicCode);
        }
        TempDir windowFolder;
        TempDir cliFolder;
        PrepareFolder(windowFolder);
        PrepareFolder(cliFolder);
        std::string windowCount;
        const std::vector<std::string> windowMessages = OpenWindow(windowFolder, windowCount);
        const std::vector<std::string> cliMessages = RunCli(cliFolder, c.cliStatus);
        const std::vector<std::string> out = Lines(cliFolder.read("out.txt"));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), "count\t" + windowCount) << "both show the engine's count";

        const auto windowFiles = CacheFiles(windowFolder.path());
        EXPECT_FALSE(windowFiles.empty()) << "the load writes the histories it read";
        EXPECT_EQ(CacheFiles(cliFolder.path()), windowFiles);
        EXPECT_EQ(windowMessages.size(), c.messages) << ::testing::PrintToString(windowMessages);
        EXPECT_EQ(cliMessages, windowMessages);
    }
}

}  // namespace
}  // namespace updatedeck
