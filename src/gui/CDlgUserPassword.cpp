#include "CDlgUserPassword.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AccessibleName.h"
#include "QtText.h"
#include "app/LanguageChoice.h"
#include "app/Texts.h"
#include "signin/AccountCreation.h"

namespace updatedeck {

CDlgUserPassword::CDlgUserPassword(SessionState& session, MessageSink& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session),
      messages_(messages) {
    setObjectName("CDlgUserPassword");
    const LanguageTexts texts(LanguageFile(session.appDir, ResolveLanguage(session.appDir)));
    auto text = [&texts](const char* key) { return ToQString(texts.Get("DlgUserPassword", key)); };
    setWindowTitle(text("WindowTitle"));

    auto* nameLabel = new QLabel(text("Username"), this);
    nameLabel->setObjectName("1000");
    auto* name = new QLineEdit(ToQString(session.userName), this);
    name->setObjectName("1009");
    name->setEnabled(false);
    auto* prompt = new QLabel(text("InputUserPwd"), this);
    prompt->setObjectName("1023");
    password_ = new QLineEdit(this);
    password_->setObjectName("1010");
    password_->setEchoMode(QLineEdit::Password);
    ok_ = new QPushButton(text("Ok"), this);
    ok_->setObjectName("1");
    ok_->setDefault(true);
    cancel_ = new QPushButton(text("Cancel"), this);
    cancel_->setObjectName("2");
    NameControl(name, nameLabel->text(), nameLabel);
    NameControl(password_, prompt->text(), prompt);

    auto* layout = new QGridLayout(this);
    layout->addWidget(nameLabel, 0, 0, 1, 2);
    layout->addWidget(name, 1, 0, 1, 2);
    layout->addWidget(prompt, 2, 0, 1, 2);
    layout->addWidget(password_, 3, 0, 1, 2);
    layout->addWidget(ok_, 4, 0);
    layout->addWidget(cancel_, 4, 1);
    setMinimumWidth(300);
    password_->setFocus();

    connect(ok_, &QPushButton::clicked, this, &CDlgUserPassword::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgUserPassword::confirm() {
    const LanguageTexts texts(LanguageFile(session_.appDir, ResolveLanguage(session_.appDir)));
    if (!AcceptPromptPassword(ToStdString(password_->text()), session_, texts, messages_)) {
        password_->setFocus();
        return;
    }
    accept();
}

}  // namespace updatedeck
