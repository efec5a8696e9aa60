/*
 * Opens the link and reads the scanner's identity, for the window's opening and again after
 * notifications. Both checks share MainDeviceState: TakeIdentity fills it, a known scanner lets
 * PresenceDeviceCheck stop early, and a failed open there empties it.
 */
#include "MainDeviceCheck.h"

#include "DeviceCommands.h"

namespace updatedeck {
namespace {

constexpr std::size_t kDevicePasswordChars = 12;

void TakeIdentity(const DeviceIdentity& identity, MainDeviceState& state,
                  MainDeviceCheckResult& result) {
    state.deviceSerialNo = identity.sn;
    // An identity without a serial number does not count as known, so the next presence check
    // reads it again.
    state.deviceKnown = !identity.sn.empty();
    result.devicePassword = identity.id.substr(0, kDevicePasswordChars);
    result.deviceInfoLine = true;
}

}  // namespace

MainDeviceCheckResult OpeningDeviceCheck(DeviceLink& link, MainDeviceState& state) {
    MainDeviceCheckResult result;
    if (!link.OpenDeviceLink()) {
        return result;
    }
    if (const auto identity = ReadDeviceIdentity(link)) {
        TakeIdentity(*identity, state, result);
    } else if (link.Ui()) {
        link.Ui()->ShowPortMessage();
    }
    return result;
}

MainDeviceCheckResult PresenceDeviceCheck(DeviceLink& link, MainDeviceState& state,
                                          const std::function<std::string()>& findPort) {
    link.SetPortName(findPort());
    MainDeviceCheckResult result;
    if (!link.OpenDeviceLink()) {
        // Without a scanner the window works with cards again.
        state.deviceKnown = false;
        state.deviceSerialNo.clear();
        result.deviceConnected = false;
        return result;
    }
    // deviceConnected stays unset on this path, which leaves the session's value alone.
    if (state.deviceKnown) {
        result.lineChanged = false;
        return result;
    }
    const auto identity = ReadDeviceIdentity(link);
    // A port that opens but gives no identity counts as not connected; lineChanged stays true, so
    // the line shows "DeviceExitInfo".
    result.deviceConnected = identity.has_value();
    if (identity) {
        TakeIdentity(*identity, state, result);
        result.replaceSerialBox = true;
    }
    return result;
}

}  // namespace updatedeck
