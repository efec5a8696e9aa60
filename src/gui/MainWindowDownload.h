#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/AppContext.h"
#include "app/ControlsEnabler.h"
#include "download/CardRepairRun.h"
#include "download/DownloadRun.h"
#include "download/DownloadRunAssembly.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace updatedeck {

struct AppContext;
struct MainWindowParts;
class CComboListCtrl;
class CatalogueOpening;
class MessageSink;
class MainWindowDevice;
class QtDownloadRunView;
class VariantSource;

// The main window as the Download button's flow reaches it, always on the window's thread.
class DownloadWindowView {
  public:
    virtual ~DownloadWindowView() = default;
    // The card chooser's parent; a run's end is told on its thread.
    virtual QWidget& widget() = 0;
    // The serial box's selected item, and the scanner the window's own checks found.
    virtual std::string SerialText() = 0;
    virtual std::string DeviceSerialNo() = 0;
    virtual VariantSource& variant() = 0;
    virtual ControlsEnabler& enabler() = 0;
    virtual void RunBusy(const std::function<void()>& work) = 0;
    // Where a run shows its cells and progress.
    virtual CComboListCtrl* list() = 0;
    virtual QProgressBar* progressBar() = 0;
    virtual QLabel* progressText() = 0;
    // A run's thread has ended, after its last message was dismissed: the progress goes back to
    // rest, and after a scanner run the device line and mode follow what is attached now.
    virtual void RunEnded(bool scannerRun) = 0;
};

// What the main window's Download button starts: the card chooser or the scanner's checks, then
// the run on a thread this object owns. The run reaches the window only through its view
// (blocking queued calls), so the window's thread goes on painting and taking input while it
// lasts; that thread waits for the run only when the window goes away.
class MainWindowDownload {
  public:
    MainWindowDownload(AppContext& context, const MainWindowParts& parts,
                       DownloadWindowView& window, MainWindowDevice& device,
                       CatalogueOpening& catalogue);
    ~MainWindowDownload();
    MainWindowDownload(const MainWindowDownload&) = delete;
    MainWindowDownload& operator=(const MainWindowDownload&) = delete;

    // Download pressed: device mode with a scanner connected, card mode otherwise. Nothing
    // while a run goes on; a refused run only shows why.
    void Start();
    // "Repair" in the card check's report: the packages `before` found damaged reinstalled on
    // the run's thread, the window's controls disabled meanwhile; `ended` gets the outcome on the
    // window's thread. Nothing while a run goes on.
    void StartRepair(const CardContentReport& before,
                     std::function<void(const CardRepairRunOutcome&)> ended);
    // Waits for a run to end, handling the window's events meanwhile.
    void Stop();
    bool running() const { return !done_; }

  private:
    bool ChooseCard();
    void StartRun(const RunChoice& choice);
    std::optional<RowsDownloadStart> RepairDownload(const RunRequest& request);
    std::unique_ptr<QtDownloadRunView> MakeRunView(ControlsEnabler& controls,
                                                   MessageSink& messages) const;
    // On the run's thread: `work`; then on the window's: `ended`.
    void StartThread(bool scannerRun, std::function<void()> work, std::function<void()> ended);

    AppContext& context_;
    const MainWindowParts& parts_;
    DownloadWindowView& window_;
    MainWindowDevice& device_;
    CatalogueOpening& catalogue_;
    std::unique_ptr<QtDownloadRunView> runView_;
    std::unique_ptr<DownloadRunAssembly> run_;
    DownloadRunOutcome runOutcome_;
    // A repair works on its own copy of the session: its preparation writes the card's identity
    // and the download's setup from there while the window's thread goes on.
    std::unique_ptr<AppContext> repairContext_;
    std::unique_ptr<MessageSink> repairMessages_;
    NullControlsEnabler repairHoldsControls_;
    std::unique_ptr<CardRepairRun> repair_;
    CardRepairRunOutcome repairOutcome_;
    std::jthread thread_;
    std::atomic<bool> done_{true};
};

}  // namespace updatedeck
