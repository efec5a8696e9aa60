#pragma once

#include <string>

#include "SignInUi.h"
#include "app/SessionState.h"
#include "app/Texts.h"
#include "soap/ServiceRecords.h"
#include "soap/SoapEndpoints.h"

namespace updatedeck {

class AccountApi;
class SoapServiceClient;

// A refusal of the product service: its result code and the message it shows (caption
// "Message" of section "LoginDlg"). Codes are tested in this order.
struct ResultCodeMessage {
    int code;
    const char* section;
    const char* key;
};
inline constexpr ResultCodeMessage kResultCodeMessages[] = {
    {650, "LoginDlg", "Unsold"},
    {652, "RegisterDlg", "Obsolete"},
    {401, "LoginDlg", "ParamIsNull"},
    {500, "RegisterDlg", "ServerError"},
    {501, "RegisterDlg", "NetConnectError"},
    {658, "RegisterDlg", "SerlNoNotExist"},
    {-1, "RegisterDlg", "TimeOut"},
};
inline constexpr int kCodeSignIn = 0;
inline constexpr int kCodeNoAccount = 653;

enum class LoginResult { Finished, GivenUp };

// Where the worker reaches the services.
struct LoginServices {
    SoapServiceClient& soap;
    SoapTarget userService;  // "api_z593" of the URL table and the user service's path
    AccountApi& accounts;    // its messages go to the same SignInUi
};

// Turns a serial number into a signed-in account: asks the product service who owns it, shows
// the service's refusals, signs in to that account (with the password prompt when the stored
// password is refused, once per run), or creates an account for a serial without one. On
// success the session holds the account and `ui.FinishLogin()` has been called. A give-up keeps
// what the session got so far; the next Check sets it again.
// The window lends the session to the thread that runs the worker for the whole run: `ui`'s
// calls may touch it on the window's thread, and the worker waits for each of them.
class LoginWorker {
  public:
    // `texts` are the login window's (its current language); `operatorEmail` goes to accounts
    // created without a window.
    LoginWorker(SessionState& session, LoginServices services, LanguageTexts texts,
                std::string operatorEmail, SignInUi& ui);

    LoginResult Run(const std::string& serial);

  private:
    LoginResult SignIn(const UserInfoResult& owner);
    LoginResult CreateAccount(const std::string& serial);
    LoginResult Finish();
    void Show(const char* section, const char* key, const char* captionKey);

    SessionState& session_;
    LoginServices services_;
    LanguageTexts texts_;
    std::string operatorEmail_;
    SignInUi& ui_;
};

}  // namespace updatedeck
