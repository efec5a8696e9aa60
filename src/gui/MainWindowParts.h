#pragma once

#include <functional>
#include <string>

#include "catalogue/CatalogueSession.h"
#include "device/DeviceTimings.h"

namespace updatedeck {

class CUpdateDeckDlg;
class CardEjector;
class Clock;
class DesktopNotifier;
class DriveList;
class HttpTransport;
class MessageSink;
class SerialPort;
class SoapServiceClient;

// What the main window talks to outside the process. Empty members get the real thing; tests
// put fakes in.
struct MainWindowParts {
    SoapServiceClient* soap = nullptr;
    MessageSink* messages = nullptr;
    SerialPort* port = nullptr;
    Clock* clock = nullptr;
    DeviceTimings deviceTimings{};
    // Looks for the scanner's port; empty: the settings' roots.
    std::function<std::string()> findDevicePort;
    // Ends the process at once; empty: _Exit.
    std::function<void(int)> exitProcess;
    // Replaces what the Download button starts; empty: the card-mode download run.
    std::function<void(CUpdateDeckDlg&)> startDownload;
    // The drives the card chooser offers; empty: this machine's.
    DriveList* drives = nullptr;
    // The download run's HTTP; empty: libcurl with the settings' options.
    HttpTransport* transport = nullptr;
    // The desktop's notices; empty: the session bus's notification service.
    DesktopNotifier* notifier = nullptr;
    // Takes a written card out after a run; empty: UDisks2.
    CardEjector* ejector = nullptr;
    int historiesInFlight = kHistoriesInFlight;
    bool prefetch = true;
    // Follow the system's device-change notifications after the opening.
    bool watchDevices = true;
};

}  // namespace updatedeck
