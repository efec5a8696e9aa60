#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/VariantState.h"
#include "device/MainDeviceCheck.h"

namespace updatedeck {

// What the main window decides besides its widgets: the variant, the scanner it last saw, whether
// its thread is busy with blocking work, and the history prefetch. The window's thread makes every
// change; workers read the variant through CurrentVariant, which is safe from any thread.
class MainWindowState : public VariantSource {
  public:
    // The prefetch reads the variant through the state while the user may change it.
    using PrefetchWork = std::function<void(VariantSource& variant, std::stop_token stop)>;

    MainWindowState() = default;
    ~MainWindowState() override;
    MainWindowState(const MainWindowState&) = delete;
    MainWindowState& operator=(const MainWindowState&) = delete;

    // The variant. Every change is published at once, so a worker never reads a stale one.
    void SetLayout(VariantLayoutKind layout);
    void CheckRadio(VariantRadio radio);
    VariantRadio checkedRadio() const { return variant_.checkedRadio; }
    void SetCombinationText(const std::string& text);
    // A language box ticked or unticked: the selection keeps the order of the ticks.
    void SetLanguageChosen(const std::string& lanId, bool chosen);
    const std::vector<std::string>& languageSelection() const { return variant_.languageSelection; }
    // Any thread.
    VariantState CurrentVariant() override;

    // The scanner as the window's own checks found it; a check's worker uses it while the
    // window's thread waits.
    MainDeviceState& device() { return device_; }
    const MainDeviceState& device() const { return device_; }

    // Blocking work holds the window's thread; a device check that comes meanwhile waits.
    void BeginBusy() { busy_ = true; }
    // True when a device check came during the work and is to run now.
    bool EndBusy();
    bool busy() const { return busy_; }
    // A device check may run now unless the window is busy or `held` (a run has the controls or
    // the link); a refused check is kept and runs once the window is free again.
    bool AdmitDeviceCheck(bool held);
    bool deviceCheckPending() const { return deviceCheckPending_; }

    // Runs `work` on the prefetch thread; one prefetch at a time.
    void StartPrefetch(PrefetchWork work);
    // Asks the prefetch to stop and waits for it. The prefetch may wait for the window's thread
    // to show a message, so `serveWindow` (when given) runs over and over meanwhile.
    void StopPrefetch(const std::function<void()>& serveWindow = {});
    bool prefetching() const { return !prefetchDone_; }

  private:
    void Publish();

    // The window's own copy; workers read `published_`.
    VariantState variant_;
    mutable std::mutex publishedMutex_;
    VariantState published_;

    MainDeviceState device_;
    bool busy_ = false;
    bool deviceCheckPending_ = false;

    std::atomic<bool> prefetchDone_{true};
    std::jthread prefetch_;
};

}  // namespace updatedeck
