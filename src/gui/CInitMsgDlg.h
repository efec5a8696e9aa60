#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <thread>

#include "app/ManualResetEvent.h"
#include "app/Texts.h"

class QLabel;

namespace updatedeck {

// The small captionless "please wait" window that covers a slow phase. It blocks input to every
// other window while it is up and closes itself once its phase's signal is set, however early
// that happens.
class CInitMsgDlg : public QDialog {
    Q_OBJECT
  public:
    // `texts`: the session's, in the language of the run.
    CInitMsgDlg(const LanguageTexts& texts, std::shared_ptr<ManualResetEvent> phase,
                QWidget* owner = nullptr);
    ~CInitMsgDlg() override;

    QString messageText() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private slots:
    void finishPhase();

  private:
    std::shared_ptr<ManualResetEvent> phase_;
    QLabel* text_;
    std::jthread watcher_;
    bool finishing_ = false;
};

}  // namespace updatedeck
