#include "LoginPresence.h"

#include "app/Utf8.h"
#include "device/CComComm.h"
#include "device/DeviceCommands.h"
#include "device/DevicePortName.h"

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

bool LoginPresence::ReadIdentity() {
    const auto identity = ReadDeviceIdentity(link_);
    comm_.ClosePort();
    if (!identity) {
        return false;
    }
    session_.deviceSerialNo = identity->sn;
    session_.devicePassword = DevicePasswordOf(identity->id);
    session_.deviceConnected = true;
    return true;
}

PresenceEffects LoginPresence::IdentityRead() const {
    PresenceEffects effects;
    effects.boxText = session_.deviceSerialNo;
    effects.boxEnabled = false;
    return effects;
}

void LoginPresence::ForgetDevice() {
    session_.deviceConnected = false;
    session_.deviceSerialNo.clear();
    session_.devicePassword.clear();
}

PresenceEffects LoginPresence::FirstCheck() {
    DevicePortName::Set(findPort_());
    if (DevicePortName::Get().empty()) {
        session_.deviceConnected = false;
        PresenceEffects effects;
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
    comm_.OpenDevice(DevicePortName::Get(), kBaud);
    if (ReadIdentity()) {
        return IdentityRead();
    }
    session_.deviceConnected = false;
    PresenceEffects effects;
    effects.portMessage = true;
    effects.checkEnabled = false;
    effects.boxEnabled = true;
    return effects;
}

PresenceEffects LoginPresence::DeviceChanged() {
    DevicePortName::Set(findPort_());
    comm_.ClosePort();
    if (DevicePortName::Get().empty()) {
        ForgetDevice();
        PresenceEffects effects;
        effects.boxText = "";
        effects.boxEnabled = true;
        return effects;
    }
    // Opened, closed and opened again: a port that has just appeared may refuse the first
    // open while the system still sets it up.
    comm_.OpenDevice(DevicePortName::Get(), kBaud);
    comm_.ClosePort();
    if (!comm_.OpenDevice(DevicePortName::Get(), kBaud)) {
        PresenceEffects nothing;
        nothing.any = false;
        return nothing;
    }
    if (ReadIdentity()) {
        return IdentityRead();
    }
    session_.deviceConnected = false;
    PresenceEffects effects;
    effects.portMessage = true;
    effects.boxEnabled = true;
    effects.checkEnabled.reset();
    return effects;
}

}  // namespace updatedeck
