#pragma once

#include <QPointer>

#include "app/MessageSink.h"
#include "catalogue/DownloadRun.h"

class QProgressBar;

namespace updatedeck {

class CComboListCtrl;
class ControlsEnabler;

// The main window as a download run on a worker sees it: the list cells, the controls, the
// progress bar and the message boxes. Every call is handed to the window's thread and returns
// once it is done; the window's thread never waits for the worker.
class QtDownloadRunView : public DownloadRunList, public DownloadRunUi, public MessageSink {
  public:
    // Thousandths of the current package, so large packages still move the bar smoothly.
    static constexpr int kBarRange = 1000;

    QtDownloadRunView(CComboListCtrl* list, QProgressBar* bar, ControlsEnabler& controls,
                      MessageSink& messages)
        : list_(list), bar_(bar), controls_(controls), messages_(messages) {}

    int RowCount() override;
    std::string Cell(int row, int column) override;
    void SetCell(int row, int column, const std::string& text) override;
    void SetControlsEnabled(bool enabled) override;
    void ShowProgress(const RunProgress& progress) override;
    void ShowMessage(const std::string& text, const std::string& title) override;

  private:
    QPointer<CComboListCtrl> list_;
    QPointer<QProgressBar> bar_;
    ControlsEnabler& controls_;
    MessageSink& messages_;
};

}  // namespace updatedeck
