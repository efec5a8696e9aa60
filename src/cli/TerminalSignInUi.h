#pragma once

#include <optional>
#include <string>

#include "CliMessageSink.h"
#include "app/SessionState.h"
#include "app/Texts.h"
#include "signin/SignInUi.h"

namespace updatedeck {

// The sign-in's questions answered on the terminal. The password known from the options has
// been tried first (the command puts it where a card's stored password goes); the prompt
// answers with it only when the password refused was another one (the scanner's), and else
// reads one line without echo (standard input when it is not a terminal), once, as the window
// offers it once. The account creation window is filled from --email (both e-mail fields) and
// the known password; what is missing gives that window's message.
class TerminalSignInUi : public SignInUi {
  public:
    struct Answers {
        std::optional<std::string> password;  // known before the sign-in
        std::optional<std::string> email;
    };

    // `texts`: the session's, which the prompt and the account window speak.
    TerminalSignInUi(SessionState& session, const LanguageTexts& texts, Answers answers,
                     CliMessageSink& messages);
    void ShowMessage(const std::string& text, const std::string& title) override;
    bool AskPassword() override;
    bool RunAccountCreation(AccountApi& accounts) override;
    void FinishLogin() override { finished_ = true; }

    bool Finished() const { return finished_; }

  private:
    // Nothing when standard input has no line left.
    std::optional<std::string> ReadPasswordLine(const LanguageTexts& texts) const;

    SessionState& session_;
    LanguageTexts texts_;
    Answers answers_;
    CliMessageSink& messages_;
    bool finished_ = false;
};

}  // namespace updatedeck
