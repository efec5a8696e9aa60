#pragma once

#include "MainWindowCardCheck.h"
#include "MainWindowDevice.h"
#include "MainWindowDownload.h"
#include "app/ControlsEnabler.h"
#include "app/ProgressSink.h"

namespace updatedeck {

class MainWindowState;
struct MainWindowControls;

// The main window as its flows see it: the Download button's, the scanner link's and the card
// check's, each through its own narrow view, with the run's enabling of the controls and the
// progress bar for workers. Calls from workers are handed to the window's thread.
class MainWindowViews : public DownloadWindowView,
                        public DeviceWindowView,
                        public CardCheckWindowView,
                        public ControlsEnabler,
                        public ProgressSink {
  public:
    MainWindowViews(QWidget& window, MainWindowControls& controls, MainWindowState& state);

    QWidget& widget() override { return window_; }
    // Blocking work on a worker while the window repaints but takes no input; a device check
    // that comes meanwhile waits for it.
    void RunBusy(const std::function<void()>& work) override;
    void RunEnded(bool scannerRun) override;
    std::string SerialText() override;
    std::string DeviceSerialNo() override;
    VariantSource& variant() override;
    ControlsEnabler& enabler() override { return *this; }
    ProgressSink& progress() override { return *this; }
    CComboListCtrl* list() override;
    QProgressBar* progressBar() override;
    QLabel* progressText() override;

    // Any thread.
    void SetControlsEnabled(bool enable) override;
    void SetRange(int lower, int upper) override;
    void SetStep(int step) override;
    void SetPosition(int position) override;

  private:
    QWidget& window_;
    MainWindowControls& controls_;
    MainWindowState& state_;
};

}  // namespace updatedeck
