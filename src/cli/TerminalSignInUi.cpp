#include "TerminalSignInUi.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "app/LanguageChoice.h"
#include "signin/AccountCreation.h"

namespace updatedeck {
namespace {

// Echo off on the terminal for as long as this lives.
class EchoOff {
  public:
    EchoOff() : active_(isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (active_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff() {
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
            std::fputc('\n', stderr);
        }
    }
    bool Active() const { return active_; }

  private:
    termios saved_{};
    bool active_;
};

// The texts of the prompt and the account window, read when they open.
LanguageTexts WindowTexts(const std::string& appDir) {
    return LanguageTexts(LanguageFile(appDir, ResolveLanguage(appDir)));
}

}  // namespace

TerminalSignInUi::TerminalSignInUi(SessionState& session, const std::string& appDir,
                                   Answers answers, CliMessageSink& messages)
    : session_(session), appDir_(appDir), answers_(std::move(answers)), messages_(messages) {}

void TerminalSignInUi::ShowMessage(const std::string& text, const std::string& title) {
    messages_.ShowMessage(text, title);
}

std::optional<std::string> TerminalSignInUi::ReadPasswordLine(const LanguageTexts& texts) const {
    const EchoOff echoOff;
    if (echoOff.Active()) {
        std::fprintf(stderr, "%s %s\n%s ", texts.Get("DlgUserPassword", "Username").c_str(),
                     session_.userName.c_str(),
                     texts.Get("DlgUserPassword", "InputUserPwd").c_str());
        std::fflush(stderr);
    }
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

bool TerminalSignInUi::AskPassword() {
    const LanguageTexts texts = WindowTexts(appDir_);
    const std::optional<std::string>& known = answers_.password;
    if (known && session_.loginPassword != *known) {
        return AcceptPromptPassword(*known, session_, texts, *this);
    }
    const std::optional<std::string> typed = ReadPasswordLine(texts);
    if (!typed && known) {
        // The known password was refused and nobody is there to type another: say so, as the
        // prompt's second refusal would.
        ShowMessage(texts.Get("RegisterDlg", "PwdError"), texts.Get("LoginDlg", "MessageBoxTitle"));
        return false;
    }
    // An empty entry keeps the window open for another try; the terminal asks only once.
    return AcceptPromptPassword(typed.value_or(""), session_, texts, *this);
}

bool TerminalSignInUi::RunAccountCreation(AccountApi& accounts) {
    const LanguageTexts texts = WindowTexts(appDir_);
    const std::string email = answers_.email.value_or("");
    const RegistrationForm form{email, email, answers_.password.value_or("")};
    if (!CheckRegistrationForm(form, session_, texts, *this).ok) {
        return false;
    }
    return CreateRegisteredAccount(accounts, form, session_, texts, *this);
}

}  // namespace updatedeck
