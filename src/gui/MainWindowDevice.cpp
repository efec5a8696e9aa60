/*
 * Takes the session's scanner connection when the window is made and gives it back when the window
 * goes. In between, both checks work on that connection's one link, and the presence check also
 * gets its port finder.
 */
#include "MainWindowDevice.h"

#include "MainWindowParts.h"
#include "app/Texts.h"
#include "session/UpdateSession.h"

namespace updatedeck {
namespace {

constexpr int kDeviceLinePixels = 15;

}  // namespace

// ui_ is declared before scanner_, so it is already built when its address goes to the session.
MainWindowDevice::MainWindowDevice(UpdateSession& session, const MainWindowParts& parts,
                                   DeviceWindowView& window, const LanguageTexts& texts)
    : session_(session),
      ui_{*parts.messages, window.progress(), window.enabler(), DeviceTexts::From(texts)},
      scanner_(session.ConnectScanner(
          &ui_, {parts.port, parts.clock, parts.deviceTimings, parts.findDevicePort})) {}

MainWindowDevice::~MainWindowDevice() {
    // The body runs before the members are destroyed, so ui_ still exists while the connection is
    // released.
    session_.ReleaseScanner(scanner_);
}

void MainWindowDevice::FindPort() {
    scanner_.Link().SetPortName(scanner_.FindPort());
}

MainDeviceCheckResult MainWindowDevice::Opening(MainDeviceState& state) {
    return OpeningDeviceCheck(scanner_.Link(), state);
}

MainDeviceCheckResult MainWindowDevice::Presence(MainDeviceState& state) {
    return PresenceDeviceCheck(scanner_.Link(), state, scanner_.PortFinder());
}

QFont MainWindowDevice::DeviceLineFont() {
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kDeviceLinePixels);
    return font;
}

}  // namespace updatedeck
