#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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
class ControlsEnabler;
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
    // Waits for a run to end, handling the window's events meanwhile.
    void Stop();
    bool running() const { return !done_; }

  private:
    bool ChooseCard();
    void StartRun(const RunChoice& choice);

    AppContext& context_;
    const MainWindowParts& parts_;
    DownloadWindowView& window_;
    MainWindowDevice& device_;
    CatalogueOpening& catalogue_;
    std::unique_ptr<QtDownloadRunView> runView_;
    std::unique_ptr<DownloadRunAssembly> run_;
    std::jthread thread_;
    std::atomic<bool> done_{true};
};

}  // namespace updatedeck
