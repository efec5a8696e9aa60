#pragma once

#include <optional>
#include <string>

#include "CliMessageSink.h"
#include "app/SessionState.h"
#include "app/Texts.h"
#include "signin/SignInUi.h"

namespace updatedeck {

class AccountApi;

// The sign-in's questions answered on the terminal. The password prompt takes --password, or
// else reads one line without echo (standard input when it is not a terminal), once, as the
// window offers it once. The account creation window is filled from --email (both e-mail
// fields) and --password; what is missing gives that window's message.
class TerminalSignInUi : public SignInUi {
  public:
    struct Answers {
        std::optional<std::string> password;
        std::optional<std::string> email;
    };

    TerminalSignInUi(SessionState& session, const std::string& appDir, Answers answers,
                     CliMessageSink& messages);
    // Account creation needs the account service; set before the worker runs.
    void SetAccountApi(AccountApi& accounts) { accounts_ = &accounts; }

    void ShowMessage(const std::string& text, const std::string& title) override;
    bool AskPassword() override;
    bool RunAccountCreation() override;
    void FinishLogin() override { finished_ = true; }

    bool Finished() const { return finished_; }

  private:
    std::string ReadPasswordLine(const LanguageTexts& texts) const;

    SessionState& session_;
    std::string appDir_;
    Answers answers_;
    CliMessageSink& messages_;
    AccountApi* accounts_ = nullptr;
    bool finished_ = false;
};

}  // namespace updatedeck
