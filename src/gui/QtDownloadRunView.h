#pragma once

#include <QPointer>
#include <chrono>

#include "app/MessageSink.h"
#include "app/ProgressSink.h"
#include "download/DownloadRun.h"
#include "download/RunProgressText.h"

class QLabel;
class QProgressBar;

namespace updatedeck {

class CComboListCtrl;
class ControlsEnabler;
class CardEjector;
class DesktopNotifier;

// Who is told, and in what words, when a run needs the user while the window is not the one
// they work in: a box the run shows, or its end.
struct AwayNotice {
    DesktopNotifier* notifier = nullptr;
    std::string summary;
    std::string ended;  // the text where the run ends without a box
};

// The success box's offer to eject the card the run wrote, where the ejector can take it out.
struct EjectOffer {
    CardEjector* ejector = nullptr;
    std::string card;      // its mount point
    std::string label;     // the button's
    std::string failed;    // "{1}": why it could not be ejected
    std::string ejecting;  // the progress line's while the card is taken out
};

// The main window as a download run on a worker sees it: the list cells, the controls, the
// progress bar and the message boxes. Every call is handed to the window's thread and returns
// once it is done; the window's thread never waits for the worker. The scanner's upgrade at the
// end of a device-mode run moves the bar through it as a ProgressSink.
class QtDownloadRunView : public DownloadRunList,
                          public DownloadRunUi,
                          public MessageSink,
                          public ProgressSink {
  public:
    // Thousandths of the current package, so large packages still move the bar smoothly.
    static constexpr int kBarRange = 1000;

    // `line` shows what the run is doing in words, under the bar.
    QtDownloadRunView(CComboListCtrl* list, QProgressBar* bar, QLabel* line,
                      ControlsEnabler& controls, MessageSink& messages, RunProgressTexts texts,
                      AwayNotice notice = {});

    int RowCount() override;
    std::string Cell(int row, int column) override;
    void SetCell(int row, int column, const std::string& text) override;
    void SetInstalledFromThisPc(int row, bool fromThisPc) override;
    void SetControlsEnabled(bool enabled) override;
    void ShowProgress(const RunProgress& progress) override;
    void ShowMessage(const std::string& text, const std::string& title) override;
    void ShowInformation(const std::string& text, const std::string& title) override;
    void SetRange(int lower, int upper) override;
    void SetStep(int) override {}
    void SetPosition(int position) override;

    // On the window's thread, once the run's thread has ended.
    void RunFinished();
    void OfferEject(EjectOffer offer) { eject_ = std::move(offer); }

  private:
    void ShowLine(const RunProgress& progress);
    // Before a box of the run, on the window's thread.
    void BeforeBox(const std::string& text);
    void NoticeIfAway(const std::string& body);
    // On the run's thread: UDisks2 may take up to a minute, and the window keeps answering.
    void EjectCard(const std::string& title);

    QPointer<CComboListCtrl> list_;
    QPointer<QProgressBar> bar_;
    QPointer<QLabel> line_;
    ControlsEnabler& controls_;
    MessageSink& messages_;
    RunProgressTexts texts_;
    AwayNotice notice_;
    EjectOffer eject_;
    // One notice a run: the first box shown while the user is away, or its end.
    bool noticed_ = false;
    bool boxShown_ = false;
    // The last report of the run; the scanner's upgrade reports only its position in KiB.
    RunProgress last_;
    int upgradeRange_ = 0;
    std::chrono::steady_clock::time_point upgradeStart_;
    std::chrono::steady_clock::time_point lastLine_;
};

}  // namespace updatedeck
