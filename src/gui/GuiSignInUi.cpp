/*
 * Lets the sign-in flow show messages and dialogs from whichever thread it runs on, by passing
 * each call to the login window's thread through RunOnThreadOf. Results come back in local
 * variables that the passed lambdas fill.
 */
#include "GuiSignInUi.h"

#include <QDialog>

#include "BlockingWork.h"
#include "CDlgUserPassword.h"
#include "CRegisterDlg.h"

namespace updatedeck {

GuiSignInUi::GuiSignInUi(QDialog* loginWindow, SessionState& session, std::string language,
                         MessageSink& messages, std::function<void()> finish)
    : loginWindow_(loginWindow),
      session_(session),
      language_(std::move(language)),
      messages_(messages),
      finish_(std::move(finish)) {}

void GuiSignInUi::ShowMessage(const std::string& text, const std::string& title) {
    RunOnThreadOf(loginWindow_, [&] { messages_.ShowMessage(text, title); });
}

void GuiSignInUi::ShowConnectionFailure(const std::string& text, const std::string& title) {
    RunOnThreadOf(loginWindow_, [&] { messages_.ShowConnectionFailure(text, title); });
}

bool GuiSignInUi::RunDialog(QDialog& dialog) {
    // The hook must run before exec(), which returns only once the dialog has closed.
    if (onDialogOpening) {
        onDialogOpening(&dialog);
    }
    return dialog.exec() == QDialog::Accepted;
}

bool GuiSignInUi::AskPassword() {
    bool confirmed = false;
    // The lambda writes to a local by reference, so the call has to finish before this method
    // returns. The prompt is built inside it because widgets belong to the GUI thread.
    RunOnThreadOf(loginWindow_, [&] {
        CDlgUserPassword prompt(session_, language_, messages_, loginWindow_);
        confirmed = RunDialog(prompt);
    });
    return confirmed;
}

bool GuiSignInUi::RunAccountCreation(AccountApi& accounts) {
    bool created = false;
    RunOnThreadOf(loginWindow_, [&] {
        // The window gets this object, so what it shows through it takes the same route.
        CRegisterDlg window(session_, language_, accounts, *this, loginWindow_);
        created = RunDialog(window);
    });
    return created;
}

void GuiSignInUi::FinishLogin() {
    RunOnThreadOf(loginWindow_, finish_);
}

}  // namespace updatedeck
