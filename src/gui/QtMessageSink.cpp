#include "QtMessageSink.h"

#include <QMessageBox>

#include "QtText.h"

namespace updatedeck {

void QtMessageSink::ShowMessage(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), QMessageBox::Ok,
                    owner_.data());
    box.exec();
}

}  // namespace updatedeck
