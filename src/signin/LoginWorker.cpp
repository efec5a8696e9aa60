#include "LoginWorker.h"

#include "AccountCreation.h"
#include "net/AccountApi.h"
#include "soap/SoapFailureReport.h"
#include "soap/SoapServiceClient.h"

namespace updatedeck {
namespace {

constexpr const char* kSignedIn = "0";
constexpr const char* kPasswordRefused = "383";

}  // namespace

LoginWorker::LoginWorker(SessionState& session, LoginServices services, LanguageTexts texts,
                         std::string operatorEmail, SignInUi& ui)
    : session_(session),
      services_(std::move(services)),
      texts_(std::move(texts)),
      operatorEmail_(std::move(operatorEmail)),
      ui_(ui) {}

// `section` applies to the message only; the caption is looked up in "LoginDlg" whatever the
// section.
void LoginWorker::Show(const char* section, const char* key, const char* captionKey) {
    ui_.ShowMessage(texts_.Get(section, key), texts_.Get("LoginDlg", captionKey));
}

LoginResult LoginWorker::Run(const std::string& serial) {
    const auto answer = services_.soap.GetUserInfoBySerialNo(services_.userService, {serial});
    if (!answer.outcome.succeeded) {
        const std::string title = texts_.Get("LoginDlg", "MessageBoxTitle");
        const bool told = SoapFailureReport(answer.outcome, SoapReportVariant::Login,
                                            session_.netFailureTexts, ui_, title);
        // Replies without a result record carry no failure text, but the sign-in still failed:
        // the user is told that the request did, never left without a word.
        if (!told && answer.outcome.status == 0 && !answer.outcome.fault) {
            ui_.ShowMessage(session_.netFailureTexts.requestFailed, title);
        }
        return LoginResult::GivenUp;
    }
    const UserInfoResult& owner = answer.value;
    for (const ResultCodeMessage& row : kResultCodeMessages) {
        if (owner.code == row.code) {
            Show(row.section, row.key, "Message");
            return LoginResult::GivenUp;
        }
    }
    if (owner.code == kCodeNoAccount) {
        return CreateAccount(serial);
    }
    if (owner.code == kCodeSignIn) {
        return SignIn(owner);
    }
    return LoginResult::GivenUp;
}

LoginResult LoginWorker::SignIn(const UserInfoResult& owner) {
    if (!owner.email || !owner.userName) {
        Show("LoginDlg", "GetUserInfoFailed", "MessageBoxTitle");
        return LoginResult::GivenUp;
    }
    session_.userName = *owner.userName;
    // A missing cc becomes an empty user ID, whereas a missing email or user name has already
    // ended the run above.
    session_.userId = owner.cc.value_or("");
    // A connected scanner's own password replaces whatever loginPassword held; otherwise the
    // password already in the session is used.
    if (session_.deviceConnected) {
        session_.loginPassword = session_.devicePassword;
    }
    std::string answer = services_.accounts.AccountLogin();
    if (answer == kPasswordNeedsTls) {
        Show("LoginDlg", "PasswordNeedsTls", "MessageBoxTitle");
        return LoginResult::GivenUp;
    }
    if (answer == kPasswordRefused) {
        if (!ui_.AskPassword()) {
            return LoginResult::GivenUp;
        }
        // AskPassword has stored the new password in the session, so the same call now tries that
        // one. A second "383" is final, which limits the prompt to one per run.
        answer = services_.accounts.AccountLogin();
        if (answer == kPasswordRefused) {
            ui_.ShowMessage(texts_.Get("RegisterDlg", "PwdError"),
                            texts_.Get("LoginDlg", "MessageBoxTitle"));
            return LoginResult::GivenUp;
        }
    }
    return answer == kSignedIn ? Finish() : LoginResult::GivenUp;
}

LoginResult LoginWorker::CreateAccount(const std::string& serial) {
    if (session_.deviceConnected) {
        return AutoCreateAccount(services_.accounts, session_, operatorEmail_, texts_, ui_)
                   ? Finish()
                   : LoginResult::GivenUp;
    }
    // The creation window takes the serial from the session, so it must be set before the call.
    session_.serialNo = serial;
    session_.loginPassword.clear();
    return ui_.RunAccountCreation(services_.accounts) ? Finish() : LoginResult::GivenUp;
}

LoginResult LoginWorker::Finish() {
    ui_.FinishLogin();
    return LoginResult::Finished;
}

}  // namespace updatedeck
