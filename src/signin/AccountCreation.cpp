#include "AccountCreation.h"

#include "AccountNames.h"
#include "app/Texts.h"
#include "net/AccountApi.h"

namespace updatedeck {
namespace {

constexpr const char* kNameTaken = "383";

}  // namespace

bool CreateWithCandidates(AccountApi& accounts, const std::string& serial,
                          const std::string& password, const std::string& email,
                          MessageSink& messages, const CreationFailure& failure) {
    for (const std::string& name : AccountNameCandidates(serial)) {
        std::string result;
        if (accounts.AccountCreate(name, password, email, result, failure.title)) {
            return true;
        }
        if (result == kPasswordNeedsTls) {
            messages.ShowMessage(failure.needsTls, failure.title);
        }
        if (result != kNameTaken) {
            return false;
        }
    }
    messages.ShowMessage(failure.text, failure.title);
    return false;
}

bool AutoCreateAccount(AccountApi& accounts, const SessionState& session,
                       const std::string& operatorEmail, const LanguageTexts& texts,
                       MessageSink& messages) {
    const CreationFailure failure{texts.Get("RegisterDlg", "UserRegFail"),
                                  texts.Get("LoginDlg", "MessageBoxTitle"),
                                  texts.Get("LoginDlg", "PasswordNeedsTls")};
    return CreateWithCandidates(accounts, session.serialNo, session.devicePassword, operatorEmail,
                                messages, failure);
}

RegistrationCheck CheckRegistrationForm(const RegistrationForm& form, SessionState& session,
                                        const LanguageTexts& texts, MessageSink& messages) {
    const std::string title = texts.Get("RegisterDlg", "MessageBoxTitle");
    auto refuse = [&](const char* key, const std::string& caption, RegistrationField focus) {
        messages.ShowMessage(texts.Get("RegisterDlg", key), caption);
        return RegistrationCheck{false, focus};
    };
    if (form.email.empty()) {
        return refuse("RegExistEmptyInfo", title, RegistrationField::Email);
    }
    if (form.confirmEmail.empty()) {
        return refuse("ConfirmMailNull", title, RegistrationField::None);
    }
    if (form.email != form.confirmEmail) {
        return refuse("ConfirmMail", title, RegistrationField::ConfirmEmail);
    }
    session.loginPassword = form.password;
    if (form.password.empty()) {
        return refuse("SerialNoNull", texts.Get("LoginDlg", "Message"),
                      RegistrationField::Password);
    }
    return {true, RegistrationField::None};
}

bool CreateRegisteredAccount(AccountApi& accounts, const RegistrationForm& form,
                             const SessionState& session, const LanguageTexts& texts,
                             MessageSink& messages) {
    const CreationFailure failure{texts.Get("RegisterDlg", "UserRegFail"),
                                  texts.Get("RegisterDlg", "MessageBoxTitle"),
                                  texts.Get("LoginDlg", "PasswordNeedsTls")};
    return CreateWithCandidates(accounts, session.serialNo, session.loginPassword, form.email,
                                messages, failure);
}

bool AcceptPromptPassword(const std::string& typed, SessionState& session,
                          const LanguageTexts& texts, MessageSink& messages) {
    session.loginPassword = typed;
    if (typed.empty()) {
        messages.ShowMessage(texts.Get("DlgUserPassword", "InputUserPwd"),
                             texts.Get("DlgUserPassword", "Message"));
        return false;
    }
    return true;
}

}  // namespace updatedeck
