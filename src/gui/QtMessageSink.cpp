#include "QtMessageSink.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "BlockingWork.h"
#include "QtText.h"

namespace updatedeck {

void QtMessageSink::ShowMessage(const std::string& text, const std::string& title) {
    Show(QMessageBox::Warning, text, title);
}

void QtMessageSink::ShowInformation(const std::string& text, const std::string& title) {
    Show(QMessageBox::Information, text, title);
}

void QtMessageSink::ShowConnectionFailure(const std::string& text, const std::string& title) {
    Show(QMessageBox::Warning, text, title, static_cast<bool>(openOffer_));
}

bool QtMessageSink::AskYesNo(const std::string& text, const std::string& title) {
    bool yes = false;
    RunOnThreadOf(QCoreApplication::instance(), [&] {
        QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text),
                        QMessageBox::Yes | QMessageBox::No, owner_.data());
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        yes = box.exec() == QMessageBox::Yes;
    });
    return yes;
}

bool QtMessageSink::ShowInformationWithChoice(const std::string& text, const std::string& title,
                                              const std::string& choice) {
    return ShowWithChoice(QMessageBox::Information, text, title, choice, "informationChoice");
}

bool QtMessageSink::ShowMessageWithChoice(const std::string& text, const std::string& title,
                                          const std::string& choice) {
    return ShowWithChoice(QMessageBox::Warning, text, title, choice, "messageChoice");
}

bool QtMessageSink::ShowWithChoice(int icon, const std::string& text, const std::string& title,
                                   const std::string& choice, const char* choiceName) {
    bool chosen = false;
    RunOnThreadOf(QCoreApplication::instance(), [&] {
        QMessageBox box(static_cast<QMessageBox::Icon>(icon), ToQString(title), ToQString(text),
                        QMessageBox::Ok, owner_.data());
        box.setTextFormat(Qt::PlainText);
        QPushButton* extra = box.addButton(ToQString(choice), QMessageBox::ActionRole);
        extra->setObjectName(choiceName);
        box.setDefaultButton(QMessageBox::Ok);
        // With a second button the box would find no button for Escape and its close button.
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        chosen = box.clickedButton() == extra;
    });
    return chosen;
}

void QtMessageSink::OfferSystemCheck(QString label, std::function<void()> open) {
    offerLabel_ = std::move(label);
    openOffer_ = std::move(open);
}

void QtMessageSink::Show(int icon, const std::string& text, const std::string& title, bool offer) {
    // Workers show their messages too; the box itself lives on the GUI thread.
    bool offerTaken = false;
    RunOnThreadOf(QCoreApplication::instance(), [&] {
        QMessageBox box(static_cast<QMessageBox::Icon>(icon), ToQString(title), ToQString(text),
                        QMessageBox::Ok, owner_.data());
        // Messages carry service text (an account service's explanation, a network error):
        // markup or links in it are shown as written, never rendered.
        box.setTextFormat(Qt::PlainText);
        QPushButton* check = offer ? box.addButton(offerLabel_, QMessageBox::ActionRole) : nullptr;
        if (check) {
            check->setObjectName("systemCheckOffer");
            // With a second button the box would find no button for Escape and its close
            // button: both would do nothing.
            box.setEscapeButton(QMessageBox::Ok);
        }
        box.exec();
        offerTaken = check && box.clickedButton() == check;
    });
    // Opened after the box has gone, on the GUI thread; the caller waits as it waited for
    // the box.
    if (offerTaken) {
        RunOnThreadOf(QCoreApplication::instance(), openOffer_);
    }
}

}  // namespace updatedeck
