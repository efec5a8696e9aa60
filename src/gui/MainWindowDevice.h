#pragma once

#include <QFont>
#include <memory>
#include <string>

#include "device/DeviceLink.h"
#include "device/MainDeviceCheck.h"
#include "device/ScannerConnection.h"

namespace updatedeck {

class UpdateSession;
struct MainWindowParts;
class ControlsEnabler;
class LanguageTexts;
class ProgressSink;

// The main window as the device steps reach it: its progress bar and its controls, from any
// thread.
class DeviceWindowView {
  public:
    virtual ~DeviceWindowView() = default;
    virtual ProgressSink& progress() = 0;
    virtual ControlsEnabler& enabler() = 0;
};

// The main window's own link to the scanner with what the device steps show through the
// window. The checks block for up to the identity time-out, so the window runs them on a
// worker; the link is used by one thread at a time.
class MainWindowDevice {
  public:
    // The link is the session's scanner connection, made for this window; it goes with the
    // window, closing its port.
    MainWindowDevice(UpdateSession& session, const MainWindowParts& parts, DeviceWindowView& window,
                     const LanguageTexts& texts);
    ~MainWindowDevice();
    MainWindowDevice(const MainWindowDevice&) = delete;
    MainWindowDevice& operator=(const MainWindowDevice&) = delete;

    // Looks for the scanner's port and makes it the link's.
    void FindPort();
    MainDeviceCheckResult Opening(MainDeviceState& state);
    MainDeviceCheckResult Presence(MainDeviceState& state);

    DeviceLink& link() { return scanner_.Link(); }
    const DeviceUi& ui() const { return ui_; }

    // The red device line's font.
    static QFont DeviceLineFont();

  private:
    UpdateSession& session_;
    DeviceUi ui_;
    ScannerConnection& scanner_;
};

}  // namespace updatedeck
