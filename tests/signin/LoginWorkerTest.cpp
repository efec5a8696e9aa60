// The login worker against the services simulator, with a scripted person: every result code
// of the product service, the password prompt, and both ways of creating an account.
#include <gtest/gtest.h>

#include "RecordingSignInUi.h"
#include "ServicePaths.h"
#include "app/Texts.h"
#include "net/AccountApi.h"
#include "net/CurlHttpTransport.h"
#include "net/UrlTable.h"
#include "signin/AccountCreation.h"
#include "signin/LoginWorker.h"
#include "soap/GsoapServiceClient.h"
#include "support/SimulatorStart.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::RecordingSignInUi;
using testing::TempDir;

constexpr const char* kOperatorEmail = "operator@updatedeck.invalid";

// Sends for real and keeps every request, so that tests count the account requests.
class CountingTransport : public HttpTransport {
  public:
    FormReply SendFormRequest(const FormRequest& request) override {
        requests.push_back(request);
        return inner_.SendFormRequest(request);
    }
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) override {
        requests.push_back(request);
        return inner_.SendFileRequest(request, receiver);
    }
    int Count(const char* path) const {
        int count = 0;
        for (const FormRequest& request : requests) {
            count += request.url.ends_with(path) ? 1 : 0;
        }
        return count;
    }
    std::string LastField(const char* name) const {
        for (const FormField& field : requests.back().fields) {
            if (field.name == name) {
                return field.value;
            }
        }
        return {};
    }
    std::vector<FormRequest> requests;

  private:
    CurlHttpTransport inner_;
};

class LoginWorkerTest : public ::testing::Test {
  protected:
    LoginWorkerTest() { setenv("no_proxy", "127.0.0.1,localhost", 1); }

    void StartSimulator(std::vector<std::string> taken = {},
                        sim::SoapSimFault fault = sim::SoapSimFault::None) {
        sim::SimOptions options;
        options.dataDir = dir.file("sim");
        options.takenNames = std::move(taken);
        options.soapFault.fault = fault;
        ASSERT_TRUE(testing::StartSimulatorOnFreePorts(simulator, options));
        base = "http://" + simulator->HostPort(simulator->Ports().services);
        dir.write("UrlXiaFa.ini", std::string("[url]\nlogin=") + base + sim::kLoginPath +
                                      "\nreg_user=" + base + sim::kRegisterPath + "\n");
        urls.Load(dir.file("UrlXiaFa.ini"));
    }

    LoginResult Run(const std::string& serial, const std::string& target = {}) {
        AccountApi accounts(transport, urls, session, ui);
        // A test set-up on the simulator's plain port: hundreds of account creations each over
        // a fresh TLS session would take minutes under the sanitizers.
        accounts.AllowPlainHttp(true);
        SoapSettings settings;
        settings.namespaceUri = AppSettings().soap.namespaceUri;
        settings.timeoutSeconds = 5;
        GsoapServiceClient soap(settings);
        const SoapTarget userService{target.empty() ? base + sim::kUserServicePath : target, true};
        session.serialNo = serial;
        LoginWorker worker(session, {soap, userService, accounts}, texts, kOperatorEmail, ui);
        ui.accountWindow = [&](AccountApi& given) {
            const RegistrationForm form{email, email, password};
            return CheckRegistrationForm(form, session, texts, ui).ok &&
                   CreateRegisteredAccount(given, form, session, texts, ui);
        };
        return worker.Run(serial);
    }

    std::string Text(const char* section, const char* key) const { return texts.Get(section, key); }
    std::string Message(const char* section, const char* key, const char* caption) const {
        return Text("LoginDlg", caption) + ": " + Text(section, key);
    }

    TempDir dir;
    std::unique_ptr<sim::ServicesSimulator> simulator;
    std::string base;
    UrlTable urls;
    CountingTransport transport;
    SessionState session;
    RecordingSignInUi ui{session};
    LanguageTexts texts{std::string(UPDATEDECK_DATA_DIR) + "/Langs/English.ini"};
    std::string email = "new@example.invalid";
    std::string password = "fresh-pass";
};

TEST_F(LoginWorkerTest, EveryRefusalOfTheProductServiceShowsItsMessage) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator());
    struct Row {
        const char* serial;
        const char* section;
        const char* key;  // nullptr: nothing is shown
        const char* caption;
    };
    const Row rows[] = {
        {"978190000650", "LoginDlg", "Unsold", "Message"},
        {"978190000652", "RegisterDlg", "Obsolete", "Message"},
        {"978190000401", "LoginDlg", "ParamIsNull", "Message"},
        {"978190000500", "RegisterDlg", "ServerError", "Message"},
        {"978190000501", "RegisterDlg", "NetConnectError", "Message"},
        {"978190000658", "RegisterDlg", "SerlNoNotExist", "Message"},
        {"978190000123", "RegisterDlg", "SerlNoNotExist", "Message"},          // unknown: 658
        {"978190000999", "RegisterDlg", "TimeOut", "Message"},                 // code -1
        {"978190000654", "", nullptr, ""},                                     // a code not listed
        {"978190000007", "LoginDlg", "GetUserInfoFailed", "MessageBoxTitle"},  // 0, no email
    };
    for (const Row& row : rows) {
        ui.messages.clear();
        EXPECT_EQ(Run(row.serial), LoginResult::GivenUp) << row.serial;
        const std::vector<std::string> expected =
            row.key ? std::vector<std::string>{Message(row.section, row.key, row.caption)}
                    : std::vector<std::string>{};
        EXPECT_EQ(ui.messages.lines(), expected) << row.serial;
    }
    EXPECT_EQ(transport.requests.size(), 0u) << "no account request after a refusal";
    EXPECT_EQ(ui.finished, 0);
}

TEST_F(LoginWorkerTest, OwnerSignsInWithTheStoredPassword) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator());
    session.loginPassword = "demo1234";
    EXPECT_EQ(Run("968390000101"), LoginResult::Finished);
    EXPECT_EQ(ui.finished, 1);
    EXPECT_EQ(ui.prompts, 0);
    EXPECT_EQ(session.userName, "demo");
    EXPECT_EQ(session.userId, "10001");
    EXPECT_FALSE(session.token.empty());
    EXPECT_EQ(transport.Count(sim::kLoginPath), 1);
}

TEST_F(LoginWorkerTest, ConnectedScannersPasswordIsUsedFirst) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator());
    session.deviceConnected = true;
    session.devicePassword = "demo1234";
    session.loginPassword = "from-a-card";
    EXPECT_EQ(Run("968390000101"), LoginResult::Finished);
    EXPECT_EQ(ui.prompts, 0);
    EXPECT_EQ(session.loginPassword, "demo1234");
}

TEST_F(LoginWorkerTest, PasswordPromptIsOfferedOncePerCheck) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator());
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        LoginResult result;
        int loginRequests;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"accepted", "demo1234", LoginResult::Finished, 2, {}},
        {"refused twice",
         "wrong",
         LoginResult::GivenUp,
         2,
         {Text("LoginDlg", "MessageBoxTitle") + ": " + Text("RegisterDlg", "PwdError")}},
        {"cancelled", std::nullopt, LoginResult::GivenUp, 1, {}},
    };
    for (const Case& c : cases) {
        transport.requests.clear();
        ui.messages.clear();
        ui.prompts = 0;
        ui.passwordAnswers = {c.answer, std::string("never asked")};
        session.loginPassword.clear();
        EXPECT_EQ(Run("968390000101"), c.result) << c.name;
        EXPECT_EQ(ui.prompts, 1) << c.name;
        EXPECT_EQ(transport.Count(sim::kLoginPath), c.loginRequests) << c.name;
        EXPECT_EQ(ui.messages.lines(), c.messages) << c.name;
    }
}

TEST_F(LoginWorkerTest, NoAccountOpensTheAccountWindowAndWalksTheTakenNames) {
    // The base name and the 26 one-letter names are taken.
    ASSERT_NO_FATAL_FAILURE(StartSimulator({"Qinu978190000653", "Qinu978190000653?"}));
    session.loginPassword = "from-a-card";
    EXPECT_EQ(Run("978190000653"), LoginResult::Finished);
    EXPECT_EQ(ui.accountWindows, 1);
    EXPECT_EQ(session.serialNo, "978190000653");
    EXPECT_EQ(session.loginPassword, password) << "emptied, then set by the window";
    EXPECT_EQ(session.userName, "Qinu978190000653AA");
    EXPECT_EQ(transport.Count(sim::kRegisterPath), 28);
    EXPECT_EQ(transport.LastField("email"), email);
    EXPECT_EQ(ui.finished, 1);
    ASSERT_TRUE(simulator->State().accounts.Find("Qinu978190000653AA"));
}

TEST_F(LoginWorkerTest, EveryNameTakenGivesUserRegFail) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator({"Qinu978190000653*"}));
    EXPECT_EQ(Run("978190000653"), LoginResult::GivenUp);
    EXPECT_EQ(transport.Count(sim::kRegisterPath), 703);
    EXPECT_EQ(ui.messages.lines(),
              std::vector<std::string>{Text("RegisterDlg", "MessageBoxTitle") + ": " +
                                       Text("RegisterDlg", "UserRegFail")});
    EXPECT_EQ(ui.finished, 0);
}

TEST_F(LoginWorkerTest, NoAccountWithAScannerCreatesOneWithoutAWindow) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator({"Qinu968390000102"}));
    session.deviceConnected = true;
    session.devicePassword = "A1B2C3D4E5F6";
    EXPECT_EQ(Run("968390000102"), LoginResult::Finished);
    EXPECT_EQ(ui.accountWindows, 0);
    EXPECT_EQ(session.userName, "Qinu968390000102A");
    EXPECT_EQ(transport.LastField("email"), kOperatorEmail);
    EXPECT_EQ(transport.LastField("password"), "A1B2C3D4E5F6");
}

TEST_F(LoginWorkerTest, ErrorCodeFaultIsSilentAndOtherFailuresAreShown) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator({}, sim::SoapSimFault::ErrorCodeFault));
    session.netFailureTexts.connectServeFailed = "cannot connect";
    session.netFailureTexts.requestFailed = "request failed";
    EXPECT_EQ(Run("968390000101"), LoginResult::GivenUp);
    EXPECT_TRUE(ui.messages.empty());
    // Nothing listens on port 9.
    EXPECT_EQ(Run("968390000101", "http://127.0.0.1:9/services/sysUserService"),
              LoginResult::GivenUp);
    ASSERT_EQ(ui.messages.count(), 1u);
    EXPECT_TRUE(ui.messages.lines()[0].starts_with(Text("LoginDlg", "MessageBoxTitle") + ": "));
    EXPECT_EQ(transport.requests.size(), 0u);
}

}  // namespace
}  // namespace updatedeck
