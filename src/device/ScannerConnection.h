#pragma once

#include <functional>
#include <string>

#include "CCom.h"
#include "CComComm.h"
#include "Clock.h"
#include "DeviceLink.h"
#include "DeviceTimings.h"
#include "DeviceUi.h"
#include "SerialPort.h"
#include "app/AppSettings.h"

namespace updatedeck {

// What a scanner connection may be given instead of the real things; tests fill them.
struct ScannerConnectionParts {
    SerialPort* port = nullptr;  // default: a termios port of its own
    Clock* clock = nullptr;      // default: the system clock
    DeviceTimings timings{};
    // Looks for the scanner's port; empty: under the settings' roots.
    std::function<std::string()> findPort;
};

// One window's or command's link to the scanner, set up the one way every front-end uses: the
// port, the framed link over it with the program folder's reset script, and the request/answer
// rule. A link given no `ui` reopens quietly (the login window's); one with a `ui` shows the
// port message through it (the main window's and the command line's). Its own port closes with
// it; a port given from outside stays as its owner leaves it.
class ScannerConnection {
  public:
    // `ui`, when given, outlives the connection.
    ScannerConnection(const std::string& appDir, const AppSettings::Device& roots,
                      const DeviceUi* ui, ScannerConnectionParts parts = {});
    ScannerConnection(const ScannerConnection&) = delete;
    ScannerConnection& operator=(const ScannerConnection&) = delete;

    CComComm& Comm() { return comm_; }
    DeviceLink& Link() { return link_; }
    const DeviceLink& Link() const { return link_; }
    // Where the scanner's port is now; empty text when none is present.
    std::string FindPort() const { return findPort_(); }
    const std::function<std::string()>& PortFinder() const { return findPort_; }

  private:
    CCom ownPort_;
    std::function<std::string()> findPort_;
    CComComm comm_;
    DeviceLink link_;
};

// The scanner's port as the settings' roots show it.
std::function<std::string()> DevicePortFinderFor(const AppSettings::Device& roots);

}  // namespace updatedeck
