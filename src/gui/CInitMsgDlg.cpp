#include "CInitMsgDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "QtText.h"
#include "app/LanguageChoice.h"
#include "app/Texts.h"

namespace updatedeck {

CInitMsgDlg::CInitMsgDlg(const std::string& appDir, std::shared_ptr<ManualResetEvent> phase,
                         QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), phase_(std::move(phase)) {
    setObjectName("CInitMsgDlg");
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(531, 49);
    text_ = new QLabel(this);
    text_->setObjectName("1066");
    text_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    const std::string language = ResolveLanguage(appDir);
    text_->setText(ToQString(LoadText(LanguageFile(appDir, language), "InitMsgDlg", "InitMsg")));
}

CInitMsgDlg::~CInitMsgDlg() {
    watcher_.request_stop();
}

QString CInitMsgDlg::messageText() const {
    return text_->text();
}

void CInitMsgDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (watcher_.joinable()) {
        return;
    }
    QPointer<CInitMsgDlg> self(this);
    watcher_ = std::jthread([self, phase = phase_](std::stop_token stop) {
        if (phase->Wait(stop)) {
            QMetaObject::invokeMethod(self.data(), "finishPhase", Qt::QueuedConnection);
        }
    });
}

void CInitMsgDlg::finishPhase() {
    // Input that arrived while the phase ran was held back. Deliver it now, while this window
    // is still modal, so it is dropped instead of reaching the window underneath afterwards.
    finishing_ = true;
    QApplication::processEvents();
    accept();
}

void CInitMsgDlg::closeEvent(QCloseEvent* event) {
    if (!finishing_) {
        event->ignore();
    }
}

void CInitMsgDlg::keyPressEvent(QKeyEvent* event) {
    // Escape would reject the dialog; only the end of the phase closes it.
    event->accept();
}

}  // namespace updatedeck
