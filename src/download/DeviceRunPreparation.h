#pragma once

#include <string>

#include "device/DeviceLink.h"

namespace updatedeck {

// Why a device-mode run did not start; each has been shown to the user.
enum class DeviceRunCheck {
    Ready,           // the port is open and the scanner takes software
    NoLink,          // no port known, or it could not be opened: the port message
    NoDeviceSerial,  // the scanner gave no serial number: "DeviceState"
    SerialDiffers,   // it is not the scanner of the chosen serial number
    NotReady,        // the readiness handshake failed; the port is closed again
};

// What pressing Download does with the connected scanner before a device-mode run, for the
// window and the command line alike: open the link, make sure the scanner is the one the
// software is meant for, and bring it into the mode in which it takes software. The link must
// have a DeviceUi: every refusal is shown through it, the port message exactly once.
DeviceRunCheck PrepareDeviceRun(DeviceLink& link, const std::string& deviceSerialNo,
                                const std::string& serialText);

}  // namespace updatedeck
