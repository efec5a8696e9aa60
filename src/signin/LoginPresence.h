#pragma once

#include <functional>
#include <optional>
#include <string>

#include "CardList.h"
#include "app/SessionState.h"

namespace updatedeck {

class CComComm;
class DeviceLink;
class DriveList;

// What a presence check asks of the login window's controls.
struct PresenceEffects {
    bool any = true;                     // false: the check changed nothing at all
    std::optional<std::string> boxText;  // new text of the serial box's edit field
    bool addCardEntries = false;         // put the card list's entries in, select the first
    std::optional<bool> boxEnabled;
    std::optional<bool> checkEnabled = true;
    bool portMessage = false;  // "InitUsbInfo" CR LF "InitUsbHint", caption "MessageBoxTitle"
    // The session's scanner fields as the check found them; unset ones stay as they are.
    std::optional<bool> deviceConnected;
    std::optional<std::string> deviceSerialNo;
    std::optional<std::string> devicePassword;
};

// The login window's side of the device presence watch: the scanner on the cable, or else the
// cards in the removable drives. The checks do the blocking port and card work (the window runs
// them on a worker) and leave the session alone: what they found comes back in the effects, and
// Apply hands it to the session on the session's own thread once the check has returned.
class LoginPresence {
  public:
    using FindPort = std::function<std::string()>;

    LoginPresence(SessionState& session, CardList& cards, const DriveList& drives, CComComm& comm,
                  DeviceLink& link, FindPort findPort);

    // The first check, half a second after the window opened.
    PresenceEffects FirstCheck();
    // Every device-change notification after that.
    PresenceEffects DeviceChanged();

    // Puts a check's scanner fields into the session.
    void Apply(const PresenceEffects& effects);

  private:
    std::optional<PresenceEffects> ReadIdentity();

    SessionState& session_;
    CardList& cards_;
    const DriveList& drives_;
    CComComm& comm_;
    DeviceLink& link_;
    FindPort findPort_;
};

// A check's effects on a serial box the user has typed into: the typed text stays, and stays
// editable, and a scanner found meanwhile lends it no password; what the check found about
// the scanner and the cards still counts.
PresenceEffects SparingTypedSerial(PresenceEffects effects);

// The first 12 characters of the scanner's ID: the owner's account password.
std::string DevicePasswordOf(const std::string& id);

}  // namespace updatedeck
