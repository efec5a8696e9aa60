#pragma once

#include <functional>
#include <optional>
#include <string>

#include "DeviceLink.h"

namespace updatedeck {

// What the main window knows of the connected scanner between checks. Repeated notifications
// about a scanner that is already known cost no identity read.
struct MainDeviceState {
    bool deviceKnown = false;
    std::string deviceSerialNo;
};

// What a check leaves for the window to show; the window applies it on its own thread.
struct MainDeviceCheckResult {
    bool deviceInfoLine = false;  // "DeviceInfo" on the device line, else "DeviceExitInfo"
    bool lineChanged = true;      // false: the device line keeps its text
    // The session's values when the check decides them.
    std::optional<std::string> devicePassword;
    std::optional<bool> deviceConnected;
    // The serial box is to hold the scanner's serial number alone, and the login window's
    // serial text is forgotten.
    bool replaceSerialBox = false;
};

// The device steps of the window's opening in device mode: open the link, read the identity.
// A port that is known but cannot be opened or does not answer shows the port message. The port
// stays open.
MainDeviceCheckResult OpeningDeviceCheck(DeviceLink& link, MainDeviceState& state);

// The check after a device-change notification. `findPort` looks for the scanner's port (it
// gives the link its port name before the link is opened).
MainDeviceCheckResult PresenceDeviceCheck(DeviceLink& link, MainDeviceState& state,
                                          const std::function<std::string()>& findPort);

}  // namespace updatedeck
