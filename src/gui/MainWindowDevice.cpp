#include "MainWindowDevice.h"

#include "MainWindowParts.h"
#include "app/AppContext.h"
#include "app/Texts.h"
#include "device/DevicePortName.h"

namespace updatedeck {
namespace {

constexpr int kDeviceLinePixels = 15;

}  // namespace

MainWindowDevice::MainWindowDevice(const AppContext& context, const MainWindowParts& parts,
                                   DeviceWindowView& window, const LanguageTexts& texts)
    : ui_{*parts.messages, window.progress(), window.enabler(), DeviceTexts::From(texts)},
      scanner_(context.session.appDir, context.settings.device, &ui_,
               {parts.port, parts.clock, parts.deviceTimings, parts.findDevicePort}) {}

void MainWindowDevice::FindPort() {
    DevicePortName::Set(scanner_.FindPort());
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
