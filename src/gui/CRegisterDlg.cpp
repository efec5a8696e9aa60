#include "CRegisterDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "AccessibleName.h"
#include "BlockingWork.h"
#include "QtText.h"
#include "app/AtomicFile.h"
#include "signin/AccountCreation.h"

namespace updatedeck {
namespace {

// The C output streams are flushed first, so text still in their buffers is written before the
// process ends.
void EndProgramNow() {
    std::fflush(nullptr);
    ExitBetweenWrites(0);
}

bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

CRegisterDlg::CRegisterDlg(SessionState& session, const std::string& language, AccountApi& accounts,
                           MessageSink& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      quitProgram(EndProgramNow),
      session_(session),
      accounts_(accounts),
      messages_(messages),
      texts_(LanguageFile(session.appDir, language)) {
    setObjectName("CRegisterDlg");
    email_ = new QLineEdit(this);
    email_->setObjectName("1015");
    confirm_ = new QLineEdit(this);
    confirm_->setObjectName("1053");
    password_ = new QLineEdit(this);
    password_->setObjectName("1017");
    password_->setEchoMode(QLineEdit::Password);
    return_ = new QPushButton(this);
    return_->setObjectName("1018");
    submit_ = new QPushButton(this);
    submit_->setObjectName("1");
    quit_ = new QPushButton(this);
    quit_->setObjectName("2");

    auto* layout = new QGridLayout(this);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Mail", email_}, {"ConfirmMailText", confirm_}, {"RegPwd", password_}};
    const char* labelIds[] = {"1042", "1052", "1043"};
    int row = 0;
    for (const auto& [key, field] : rows) {
        auto* label = new QLabel(ToQString(texts_.Get("RegisterDlg", key)), this);
        label->setObjectName(labelIds[row / 2]);
        NameControl(field, label->text(), label);
        layout->addWidget(label, row++, 0, 1, 3);
        layout->addWidget(field, row++, 0, 1, 3);
    }
    layout->addWidget(return_, row, 0);
    layout->addWidget(submit_, row, 1);
    layout->addWidget(quit_, row, 2);
    setMinimumWidth(440);
    ApplyTexts();

    for (QPushButton* button : {return_, submit_, quit_}) {
        button->setAutoDefault(false);
        button->installEventFilter(this);
    }
    for (QLineEdit* field : {email_, confirm_, password_}) {
        field->installEventFilter(this);
    }
    connect(return_, &QPushButton::clicked, this, &CRegisterDlg::goBack);
    connect(submit_, &QPushButton::clicked, this, &CRegisterDlg::submit);
    connect(quit_, &QPushButton::clicked, this, &CRegisterDlg::quit);
    email_->setFocus();
}

void CRegisterDlg::ApplyTexts() {
    setWindowTitle(ToQString(texts_.Get("RegisterDlg", "RegCenter")));
    return_->setText(ToQString(texts_.Get("RegisterDlg", "Return")));
    submit_->setText(ToQString(texts_.Get("RegisterDlg", "Submit")));
    quit_->setText(ToQString(texts_.Get("RegisterDlg", "Quit")));
}

// The session forgets the card's drive and the password before the caller sees the rejected
// result. reject() does not go through closeEvent, so going back does not end the program.
void CRegisterDlg::goBack() {
    session_.cardDrive.clear();
    session_.loginPassword.clear();
    reject();
}

void CRegisterDlg::submit() {
    // The entries are copied out of the widgets here, on the window's thread, so the creation work
    // below touches no widget.
    const RegistrationForm form{ToStdString(email_->text()), ToStdString(confirm_->text()),
                                ToStdString(password_->text())};
    const RegistrationCheck check = CheckRegistrationForm(form, session_, texts_, messages_);
    if (!check.ok) {
        QLineEdit* focus = check.focus == RegistrationField::Email          ? email_
                           : check.focus == RegistrationField::ConfirmEmail ? confirm_
                           : check.focus == RegistrationField::Password     ? password_
                                                                            : nullptr;
        // A failed check that names none of the three fields leaves the focus where it was.
        if (focus) {
            focus->setFocus();
        }
        return;
    }
    // The work writes this local by reference, so RunWithoutInput must not return before the work
    // has finished.
    bool created = false;
    RunWithoutInput(this, [&] {
        created = CreateRegisteredAccount(accounts_, form, session_, texts_, messages_);
    });
    // After a failure the window stays open with its entries, ready for another try.
    if (created) {
        accept();
    }
}

// Where a replaced `quitProgram` returns, the window is still open afterwards.
void CRegisterDlg::quit() {
    quitProgram();
}

// Enter and Space press the focused button, except that from the keyboard Quit only closes the
// window and the program goes on; Enter in a field submits the form.
bool CRegisterDlg::HandleKey(QObject* target, int key) {
    if (key != Qt::Key_Space && !IsEnterKey(key)) {
        return false;
    }
    if (target == return_) {
        goBack();
    } else if (target == submit_) {
        submit();
    } else if (target == quit_) {
        reject();
    } else if (IsEnterKey(key) && (target == email_ || target == confirm_ || target == password_)) {
        submit();
    } else {
        return IsEnterKey(key);
    }
    return true;
}

bool CRegisterDlg::eventFilter(QObject* target, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool field = target == email_ || target == confirm_ || target == password_;
        if (IsEnterKey(key) || (key == Qt::Key_Space && !field)) {
            return event->type() == QEvent::KeyRelease || HandleKey(target, key);
        }
    }
    return QDialog::eventFilter(target, event);
}

// Escape does nothing here: one key too many must not end the program. Quit and the close box
// do.
void CRegisterDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || IsEnterKey(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CRegisterDlg::closeEvent(QCloseEvent* event) {
    // Ignored first, so the window does not close by itself if `quitProgram` returns.
    event->ignore();
    quit();
}

}  // namespace updatedeck
