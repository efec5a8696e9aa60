#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "app/Texts.h"
#include "doctor/DoctorReport.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace updatedeck {

struct AppContext;

// Runs the system check, calling `groupDone(done, total)` after each group; it runs on a
// worker thread.
using SystemCheckRunner =
    std::function<DoctorReport(const std::function<void(int done, int total)>& groupDone)>;

// The system check's report: the check runs on a worker while a progress bar moves, then every
// finding shows under its group's heading as plain text the user can select and copy.
class CSystemCheckDlg : public QDialog {
    Q_OBJECT
  public:
    CSystemCheckDlg(SystemCheckRunner runner, LanguageTexts texts, QWidget* parent = nullptr);
    // A check still running is left to finish on its own; what it reports then goes nowhere.
    ~CSystemCheckDlg() override;

    // Starts the check; the dialog shows the report when it returns.
    void Start();
    bool Finished() const { return finished_; }
    QPlainTextEdit* reportView() const { return report_; }
    QPushButton* copyButton() const { return copy_; }
    QProgressBar* progressBar() const { return progress_; }

    // The check over this program's folder and settings, in the language of `texts`.
    static SystemCheckRunner RunnerFor(const AppContext& context, const LanguageTexts& texts);
    // Opens the dialog over `parent` and starts the check; returns when the user closes it.
    static void Show(QWidget* parent, const AppContext& context, const LanguageTexts& texts);

  private:
    struct Channel;

    void ShowProgress(int done, int total);
    void ShowReport(const DoctorReport& report);
    QString ReportText(const DoctorReport& report) const;
    QString Text(const char* key) const;

    SystemCheckRunner runner_;
    LanguageTexts texts_;
    QLabel* state_;
    QProgressBar* progress_;
    QPlainTextEdit* report_;
    QPushButton* copy_;
    QPushButton* close_;
    std::shared_ptr<Channel> channel_;
    bool finished_ = false;
};

}  // namespace updatedeck
