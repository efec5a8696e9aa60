// The sign-in flow both front-ends build, against the services simulator: what it forgets when
// it opens, the presence check with no scanner and no card, Check of the serial box, and the
// worker over the services it sets up, down to the account window's account service.
#include <gtest/gtest.h>

#include "RecordingSignInUi.h"
#include "ServicePaths.h"
#include "ServicesSimulator.h"
#include "app/AppSettings.h"
#include "app/Texts.h"
#include "net/UrlTable.h"
#include "signin/AccountCreation.h"
#include "signin/SignInFlow.h"
#include "storage/RemovableDrives.h"
#include "support/SimulatorStart.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::RecordingSignInUi;
using testing::TempDir;

// An empty drive list keeps cards plugged into the machine that runs the tests out of the presence
// check.
class NoDrives : public DriveList {
  public:
    DriveListResult FindRemovableDrives() const override { return {}; }
};

class SignInFlowTest : public ::testing::Test {
  protected:
    SignInFlowTest() {
        // A proxy set in the environment would otherwise catch the requests to the loopback
        // simulator.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        sim::SimOptions options;
        options.dataDir = dir.file("sim");
        // The first name candidate for this serial is taken, so account creation has to go on to
        // the next one, with the suffix A.
        options.takenNames = {"Qinu978190000653"};
        EXPECT_TRUE(testing::StartSimulatorOnFreePorts(simulator, options));
        const std::string base = "http://" + simulator->HostPort(simulator->Ports().services);
        // The account service on the simulator's https base, as its URL table names it.
        const std::string accounts = "https://" + simulator->HostPort(simulator->Ports().china);
        // The simulator's own CA is written out and named in the settings, so that the https
        // account service can be verified.
        dir.write("cacerts-http.pem", simulator->CaPem());
        context.settings.network.caFile = "cacerts-http.pem";
        // Sign-in and registration go over https, the remaining service over plain http.
        dir.write("UrlXiaFa.ini", "[url]\nlogin=" + accounts + sim::kLoginPath + "\nreg_user=" +
                                      accounts + sim::kRegisterPath + "\napi_z593=" + base + "\n");
        urls.Load(dir.file("UrlXiaFa.ini"));
        context.session.appDir = dir.path();
        parts.drives = &drives;
        parts.scanner.findPort = [] { return std::string(); };
    }

    // Builds the line that lines() gives for a message. The wording comes from the same language
    // file the flow is given, so rewording a text does not break the tests.
    std::string Message(const char* section, const char* key) const {
        return texts.Get("LoginDlg", "MessageBoxTitle") + ": " + texts.Get(section, key);
    }

    // Members are destroyed in reverse order, so the folder outlives the simulator and everything
    // else that uses it.
    TempDir dir;
    std::unique_ptr<sim::ServicesSimulator> simulator;
    UrlTable urls;
    AppContext context;
    NoDrives drives;
    SignInParts parts;
    // Keeps a reference to the session, so context has to be declared before it.
    RecordingSignInUi ui{context.session};
    LanguageTexts texts{std::string(UPDATEDECK_DATA_DIR) + "/Langs/English.ini"};
};

TEST_F(SignInFlowTest, ChecksTheBoxAndSignsInOverItsOwnServices) {
    context.session.loginPassword = "of an earlier sign-in";
    context.session.cardDrive = "/media/earlier";
    // Building the flow clears the password and the drive; they are filled above so that the
    // clearing shows.
    SignInFlow flow(context, parts);
    EXPECT_EQ(context.session.loginPassword, "");
    EXPECT_EQ(context.session.cardDrive, "");

    const PresenceEffects effects = flow.FirstCheck();
    EXPECT_FALSE(context.session.deviceConnected);
    EXPECT_EQ(effects.boxText, "") << "no scanner and no card: an empty box";
    EXPECT_EQ(effects.boxEnabled, true);

    // An empty box is refused before anything goes out.
    EXPECT_EQ(flow.Check("", "English", texts, ui), std::nullopt);
    EXPECT_EQ(ui.messages.lines(), std::vector<std::string>{Message("LoginDlg", "SerialNoEmpty")});

    const auto serial = flow.Check("968390000101", "English", texts, ui);
    ASSERT_EQ(serial, "968390000101");
    // Set after the flow is built, which would clear it. With a password in the session the worker
    // has no reason to ask, so prompts stays 0.
    context.session.loginPassword = "demo1234";
    EXPECT_EQ(flow.SignIn(urls, *serial, texts, ui), LoginResult::Finished);
    EXPECT_EQ(ui.prompts, 0);
    EXPECT_EQ(ui.finished, 1);
    EXPECT_EQ(context.session.userName, "demo");
    EXPECT_FALSE(context.session.token.empty());
}

TEST_F(SignInFlowTest, TheAccountWindowCreatesAtTheFlowsAccountService) {
    SignInFlow flow(context, parts);
    flow.FirstCheck();
    const auto serial = flow.Check("978190000653", "English", texts, ui);
    ASSERT_EQ(serial, "978190000653");
    // SignIn runs this through RunAccountCreation before it returns, so the captured locals are
    // still alive. The && creates the account only when the form passes its check.
    ui.accountWindow = [&](AccountApi& accounts) {
        const RegistrationForm form{"new@example.invalid", "new@example.invalid", "fresh-pass"};
        return CheckRegistrationForm(form, context.session, texts, ui).ok &&
               CreateRegisteredAccount(accounts, form, context.session, texts, ui);
    };
    EXPECT_EQ(flow.SignIn(urls, *serial, texts, ui), LoginResult::Finished);
    EXPECT_EQ(ui.accountWindows, 1);
    EXPECT_EQ(context.session.userName, "Qinu978190000653A");
    // The account must exist at the simulator too, not only as a name in the session.
    EXPECT_TRUE(simulator->State().accounts.Find("Qinu978190000653A"));
}

// An account service named over plain http gets no password: sign-in and account creation each
// say why and send nothing, until Settings.ini allows plain HTTP for a test set-up.
TEST_F(SignInFlowTest, PlainHttpAccountServiceGetsNoPasswordUnlessTheSettingsAllowIt) {
    const std::string plain = "http://" + simulator->HostPort(simulator->Ports().services);
    dir.write("UrlXiaFa.ini", "[url]\nlogin=" + plain + sim::kLoginPath + "\nreg_user=" + plain +
                                  sim::kRegisterPath + "\napi_z593=" + plain + "\n");
    // Takes the place of the https addresses that the fixture loaded.
    urls.Load(dir.file("UrlXiaFa.ini"));
    ui.accountWindow = [&](AccountApi& accounts) {
        const RegistrationForm form{"new@example.invalid", "new@example.invalid", "fresh-pass"};
        return CheckRegistrationForm(form, context.session, texts, ui).ok &&
               CreateRegisteredAccount(accounts, form, context.session, texts, ui);
    };
    // Each call builds a new flow, so the second half of the test runs with the changed settings.
    // Building it also clears the password, which is why the password is set here and not once for
    // the whole test.
    auto signIn = [&](const char* serial) {
        SignInFlow flow(context, parts);
        flow.FirstCheck();
        EXPECT_EQ(flow.Check(serial, "English", texts, ui), serial);
        context.session.loginPassword = "demo1234";
        return flow.SignIn(urls, serial, texts, ui);
    };
    // The sign-in's message under the login window's caption, the account window's under its own.
    const std::pair<const char*, const char*> refusals[] = {{"968390000101", "LoginDlg"},
                                                            {"978190000653", "RegisterDlg"}};
    // The linked serial is refused at the sign-in itself; the card serial has no account yet and
    // is refused in the account window, hence the two captions.
    for (const auto& [serial, captionSection] : refusals) {
        ui.messages.clear();
        EXPECT_EQ(signIn(serial), LoginResult::GivenUp) << serial;
        const std::string expected = texts.Get(captionSection, "MessageBoxTitle") + ": " +
                                     texts.Get("LoginDlg", "PasswordNeedsTls");
        EXPECT_EQ(ui.messages.lines(), std::vector<std::string>{expected}) << serial;
    }
    EXPECT_FALSE(simulator->State().accounts.Find("Qinu978190000653A")) << "nothing was sent";

    dir.write("Settings.ini", "[Network]\nAllowPlainHttp=1\n");
    // Replaces the whole settings object, including the CA file set by the fixture; the plain http
    // addresses loaded here need no certificate.
    context.settings = LoadAppSettings(dir.path());
    ui.messages.clear();
    EXPECT_EQ(signIn("968390000101"), LoginResult::Finished);
    EXPECT_EQ(signIn("978190000653"), LoginResult::Finished);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(simulator->State().accounts.Find("Qinu978190000653A"));
}

}  // namespace
}  // namespace updatedeck
