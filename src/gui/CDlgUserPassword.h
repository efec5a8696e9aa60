#pragma once

#include <QDialog>

#include "app/MessageSink.h"
#include "app/SessionState.h"
#include "app/Texts.h"

class QLineEdit;
class QPushButton;

namespace updatedeck {

// The password prompt, shown when the account refused the stored password. OK takes the typed
// password into the session (an empty one is refused with a message); Cancel, Escape and the
// close box leave the session's password as it was.
class CDlgUserPassword : public QDialog {
    Q_OBJECT
  public:
    // The prompt speaks `language`, the session's.
    CDlgUserPassword(SessionState& session, const std::string& language, MessageSink& messages,
                     QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return password_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  private slots:
    void confirm();

  private:
    SessionState& session_;
    LanguageTexts texts_;
    MessageSink& messages_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace updatedeck
