#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TextCodec.h"
#include "session/UpdateSession.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

// Records the calls the start-up makes, in order.
class RecordingPlatform : public StartupPlatform {
  public:
    bool singleInstance = true;
    bool networking = true;
    bool loginOk = false;
    std::vector<std::string> calls;
    std::string failureText;
    std::string scriptPath;
    NetFailureTexts textsAtLogin;

    bool AcquireSingleInstance() override { return record("instance"), singleInstance; }
    bool InitPlatform() override { return record("platform"), true; }
    bool InitNetworking() override { return record("networking"), networking; }
    void ShowStartupFailure(const std::string& text) override {
        record("failure");
        failureText = text;
    }
    void RunSetupScript(const std::string& path) override {
        record("script");
        scriptPath = path;
    }
    bool RunLoginWindow(UpdateSession& session) override {
        record("login");
        textsAtLogin = session.context().session.netFailureTexts;
        return loginOk;
    }
    void RunMainWindow(UpdateSession&) override { record("main"); }

  private:
    void record(const char* call) { calls.push_back(call); }
};

using Calls = std::vector<std::string>;

TEST(SessionStart, RunsLoginThenMainWhenLoginEndsWithOk) {
    TempDir dir;
    RecordingPlatform platform;
    platform.loginOk = true;
    UpdateSession session(dir.path());
    EXPECT_EQ(session.Start(platform), StartupEnd::MainClosed);
    EXPECT_EQ(platform.calls,
              (Calls{"instance", "platform", "networking", "script", "login", "main"}));
    EXPECT_EQ(platform.scriptPath, dir.path() + "/setuac.sh");
    EXPECT_EQ(session.context().session.appDir, dir.path());
}

TEST(SessionStart, ClosedLoginWindowEndsWithoutMainWindow) {
    TempDir dir;
    RecordingPlatform platform;
    UpdateSession session(dir.path());
    EXPECT_EQ(session.Start(platform), StartupEnd::LoginClosed);
    EXPECT_EQ(platform.calls.back(), "login");
}

TEST(SessionStart, SecondInstanceEndsSilentlyBeforeAnythingElse) {
    TempDir dir;
    RecordingPlatform platform;
    platform.singleInstance = false;
    UpdateSession session(dir.path());
    EXPECT_EQ(session.Start(platform), StartupEnd::SecondInstance);
    EXPECT_EQ(platform.calls, Calls{"instance"});
}

TEST(SessionStart, NetworkingFailureShowsTheBuiltInText) {
    TempDir dir;
    RecordingPlatform platform;
    platform.networking = false;
    UpdateSession session(dir.path());
    EXPECT_EQ(session.Start(platform), StartupEnd::NetworkingFailed);
    EXPECT_EQ(platform.calls, (Calls{"instance", "platform", "networking", "failure"}));
    EXPECT_EQ(platform.failureText, kSocketInitFailedText);
}

TEST(SessionStart, ReadsFailureTextsOfTheSessionsLanguageAndTheSettings) {
    TempDir dir;
    dir.write("SysConfig.ini", "[Language]\nAppLanguageName=German\nPickedByHand=1\n");
    dir.write("Langs/German.ini",
              "[RegisterDlg]\nConnectServeFailed=keine Verbindung\nServeTimeOut=Zeit\n");
    dir.write("Settings.ini", "[Text]\nCodePage=CP936\n[Network]\nGeoHost=geo.test:81\n");
    RecordingPlatform platform;
    UpdateSession session(dir.path());
    session.SetLanguage("German");
    session.Start(platform);
    EXPECT_EQ(platform.textsAtLogin.connectServeFailed, "keine Verbindung");
    EXPECT_EQ(platform.textsAtLogin.serveTimeOut, "Zeit");
    EXPECT_EQ(platform.textsAtLogin.noData, "");
    EXPECT_EQ(session.context().settings.network.geoHost, "geo.test:81");
    EXPECT_EQ(session.context().settings.network.configHostChina,
              AppSettings{}.network.configHostChina);
    EXPECT_EQ(AnsiCodePage(), "CP936");
    SetAnsiCodePage("UTF-8");
}

TEST(SessionStart, FirstStartInAnEmptyFolderHasEmptyFailureTexts) {
    TempDir dir;
    RecordingPlatform platform;
    UpdateSession session(dir.path());
    session.Start(platform);
    EXPECT_EQ(platform.textsAtLogin.connectServeFailed, "");
    EXPECT_EQ(platform.textsAtLogin.requestFailed, "");
    EXPECT_EQ(session.context().settings.soap.keyPassword, "kilnfrog");
}

}  // namespace
}  // namespace updatedeck
