#pragma once

#include <QDialog>
#include <functional>

#include "app/MessageSink.h"
#include "app/SessionState.h"
#include "app/Texts.h"

class QLineEdit;
class QPushButton;

namespace updatedeck {

class AccountApi;

// The account creation window, for a serial number the service knows no account of. Submit
// creates an account under the first free candidate name and ends with OK; Return goes back to
// the login window; Quit, Escape and the close box end the program.
class CRegisterDlg : public QDialog {
    Q_OBJECT
  public:
    // `accounts` sends the creation requests (off this thread); its messages, like this
    // window's, go to `messages`. The window speaks `language`, the session's.
    CRegisterDlg(SessionState& session, const std::string& language, AccountApi& accounts,
                 MessageSink& messages, QWidget* parent = nullptr);

    // Ends the whole program at once with status 0; tests replace it.
    std::function<void()> quitProgram;

    QLineEdit* emailField() const { return email_; }
    QLineEdit* confirmField() const { return confirm_; }
    QLineEdit* passwordField() const { return password_; }
    QPushButton* returnButton() const { return return_; }
    QPushButton* submitButton() const { return submit_; }
    QPushButton* quitButton() const { return quit_; }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private slots:
    void goBack();
    void submit();
    void quit();

  private:
    void ApplyTexts();
    bool HandleKey(QObject* target, int key);

    SessionState& session_;
    AccountApi& accounts_;
    MessageSink& messages_;
    LanguageTexts texts_;
    QLineEdit* email_;
    QLineEdit* confirm_;
    QLineEdit* password_;
    QPushButton* return_;
    QPushButton* submit_;
    QPushButton* quit_;
};

}  // namespace updatedeck
