#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "download/DownloadRun.h"
#include "download/DownloadRunAssembly.h"

namespace updatedeck {

struct AppContext;
struct MainWindowParts;
class CUpdateDeckDlg;
class CatalogueOpening;
class MainWindowDevice;
class QtDownloadRunView;

// What the main window's Download button starts: the card chooser or the scanner's checks, then
// the run on a thread this object owns. The run reaches the window only through its view
// (blocking queued calls), so the window's thread goes on painting and taking input while it
// lasts; that thread waits for the run only when the window goes away.
class MainWindowDownload {
  public:
    MainWindowDownload(AppContext& context, const MainWindowParts& parts, CUpdateDeckDlg& window,
                       MainWindowDevice& device, CatalogueOpening& catalogue);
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
    CUpdateDeckDlg& window_;
    MainWindowDevice& device_;
    CatalogueOpening& catalogue_;
    std::unique_ptr<QtDownloadRunView> runView_;
    std::unique_ptr<DownloadRunAssembly> run_;
    std::jthread thread_;
    std::atomic<bool> done_{true};
};

}  // namespace updatedeck
