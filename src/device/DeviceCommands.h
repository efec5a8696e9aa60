#pragma once

#include <optional>
#include <string>

#include "DeviceLink.h"

namespace updatedeck {

// The scanner's identity: ID (its first 12 characters are the device password), SN (the serial
// number), PCB version, date and device type. Fields the answer lacks are empty.
struct DeviceIdentity {
    std::string id;
    std::string sn;
    std::string pcb;
    std::string date;
    std::string type;
};

struct DeviceVersions {
    std::string boot;
    std::string download;
    std::string software;
    std::string product;
};

// Results of Handshake.
enum HandshakeResult : int {
    kHandshakeOk = 0,
    kHandshakeNoAnswer = -23,
    kHandshakeSecondSendFailed = -24,
    kHandshakeReopenFailed = -25,
    kHandshakeRefused = -26,
};

std::optional<DeviceIdentity> ReadDeviceIdentity(DeviceLink& link);
std::optional<DeviceVersions> ReadVersionInfo(DeviceLink& link);
int Handshake(DeviceLink& link);
// Brings the scanner into the mode in which it takes software. The port must be open. On false
// the user has been shown "UpgradeFail" or the port message.
bool PrepareDownloadMode(DeviceLink& link);

}  // namespace updatedeck
