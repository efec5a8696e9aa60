#pragma once

#include <functional>

#include "app/SessionState.h"
#include "signin/SignInUi.h"

class QDialog;

namespace updatedeck {

// The sign-in's questions answered by the login window's windows. The worker calls it from its
// own thread; every call runs on the login window's thread and returns when it is done there.
class GuiSignInUi : public SignInUi {
  public:
    // `messages` shows the boxes (on the window's thread); `finish` ends the login window.
    // `language`: the session's, which the prompt and the account window speak.
    GuiSignInUi(QDialog* loginWindow, SessionState& session, std::string language,
                MessageSink& messages, std::function<void()> finish);

    void ShowMessage(const std::string& text, const std::string& title) override;
    void ShowConnectionFailure(const std::string& text, const std::string& title) override;
    bool AskPassword() override;
    bool RunAccountCreation(AccountApi& accounts) override;
    void FinishLogin() override;

    // Called with each prompt or account window before it runs; tests drive them from here.
    std::function<void(QDialog*)> onDialogOpening;

  private:
    bool RunDialog(QDialog& dialog);

    QDialog* loginWindow_;
    SessionState& session_;
    std::string language_;
    MessageSink& messages_;
    std::function<void()> finish_;
};

}  // namespace updatedeck
