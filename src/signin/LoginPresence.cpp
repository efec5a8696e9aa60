#include "LoginPresence.h"

#include "app/Utf8.h"
#include "device/CComComm.h"
#include "device/DeviceCommands.h"
#include "device/DeviceLink.h"

namespace updatedeck {
namespace {

constexpr int kBaud = 115200;
constexpr std::size_t kDevicePasswordChars = 12;

}  // namespace

std::string DevicePasswordOf(const std::string& id) {
    return Utf8Truncate(id, kDevicePasswordChars);
}

LoginPresence::LoginPresence(SessionState& session, CardList& cards, const DriveList& drives,
                             CComComm& comm, DeviceLink& link, FindPort findPort)
    : session_(session),
      cards_(cards),
      drives_(drives),
      comm_(comm),
      link_(link),
      findPort_(std::move(findPort)) {}

std::optional<PresenceEffects> LoginPresence::ReadIdentity() {
    const auto identity = ReadDeviceIdentity(link_);
    comm_.ClosePort();
    if (!identity) {
        return std::nullopt;
    }
    PresenceEffects effects;
    effects.deviceConnected = true;
    effects.deviceSerialNo = identity->sn;
    effects.devicePassword = DevicePasswordOf(identity->id);
    effects.boxText = identity->sn;
    effects.boxEnabled = false;
    return effects;
}

PresenceEffects SparingTypedSerial(PresenceEffects effects) {
    effects.boxText.reset();
    if (effects.boxEnabled) {
        effects.boxEnabled = true;
    }
    if (effects.devicePassword) {
        effects.devicePassword = "";
    }
    return effects;
}

void LoginPresence::Apply(const PresenceEffects& effects) {
    if (effects.deviceConnected) {
        session_.deviceConnected = *effects.deviceConnected;
    }
    if (effects.deviceSerialNo) {
        session_.deviceSerialNo = *effects.deviceSerialNo;
    }
    if (effects.devicePassword) {
        session_.devicePassword = *effects.devicePassword;
    }
}

PresenceEffects LoginPresence::FirstCheck() {
    link_.SetPortName(findPort_());
    if (link_.PortName().empty()) {
        PresenceEffects effects;
        effects.deviceConnected = false;
        if (ScanCards(drives_, cards_)) {
            effects.addCardEntries = true;
        } else {
            effects.boxText = "";
            effects.boxEnabled = true;
        }
        return effects;
    }
    // The identity read reopens the port itself when sending fails, so a failed open is not
    // the end of it.
    comm_.OpenDevice(link_.PortName(), kBaud);
    if (auto found = ReadIdentity()) {
        return *found;
    }
    PresenceEffects effects;
    effects.deviceConnected = false;
    effects.portMessage = true;
    effects.checkEnabled = false;
    effects.boxEnabled = true;
    return effects;
}

PresenceEffects LoginPresence::DeviceChanged() {
    link_.SetPortName(findPort_());
    comm_.ClosePort();
    if (link_.PortName().empty()) {
        PresenceEffects effects;
        effects.deviceConnected = false;
        effects.deviceSerialNo = "";
        effects.devicePassword = "";
        effects.boxText = "";
        effects.boxEnabled = true;
        return effects;
    }
    // Opened, closed and opened again: a port that has just appeared may refuse the first
    // open while the system still sets it up.
    comm_.OpenDevice(link_.PortName(), kBaud);
    comm_.ClosePort();
    if (!comm_.OpenDevice(link_.PortName(), kBaud)) {
        PresenceEffects nothing;
        nothing.any = false;
        return nothing;
    }
    if (auto found = ReadIdentity()) {
        return *found;
    }
    PresenceEffects effects;
    effects.deviceConnected = false;
    effects.portMessage = true;
    effects.boxEnabled = true;
    effects.checkEnabled.reset();
    return effects;
}

}  // namespace updatedeck
