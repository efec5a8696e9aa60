#include "QtMessageSink.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "BlockingWork.h"
#include "QtText.h"

namespace updatedeck {

void QtMessageSink::ShowMessage(const std::string& text, const std::string& title) {
    Show(QMessageBox::Warning, text, title);
}

void QtMessageSink::ShowInformation(const std::string& text, const std::string& title) {
    Show(QMessageBox::Information, text, title);
}

void QtMessageSink::Show(int icon, const std::string& text, const std::string& title) {
    // Workers show their messages too; the box itself lives on the GUI thread.
    RunOnThreadOf(QCoreApplication::instance(), [&] {
        QMessageBox box(static_cast<QMessageBox::Icon>(icon), ToQString(title), ToQString(text),
                        QMessageBox::Ok, owner_.data());
        // Messages carry service text (an account service's explanation, a network error):
        // markup or links in it are shown as written, never rendered.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}

}  // namespace updatedeck
