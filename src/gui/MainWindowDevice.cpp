#include "MainWindowDevice.h"

#include "CUpdateDeckDlg.h"
#include "app/AppContext.h"
#include "app/Texts.h"
#include "device/DevicePortFinder.h"
#include "device/DevicePortName.h"
#include "device/ResetScript.h"

namespace updatedeck {
namespace {

constexpr int kDeviceLinePixels = 15;

std::function<std::string()> PortFinder(const AppContext& context, const MainWindowParts& parts) {
    if (parts.findDevicePort) {
        return parts.findDevicePort;
    }
    const AppSettings::Device roots = context.settings.device;
    return [roots] { return FindDevicePort(roots.sysRoot, roots.devRoot); };
}

}  // namespace

MainWindowDevice::MainWindowDevice(const AppContext& context, const MainWindowParts& parts,
                                   CUpdateDeckDlg& window, const LanguageTexts& texts)
    : findPort_(PortFinder(context, parts)),
      clock_(parts.clock ? *parts.clock : SystemClock::Instance()),
      comm_(parts.port ? *parts.port : ownPort_, clock_, ResetScriptRunner(context.session.appDir)),
      ui_{*parts.messages, window, window, DeviceTexts::From(texts)},
      link_(comm_, clock_, &ui_, parts.deviceTimings) {}

void MainWindowDevice::FindPort() {
    DevicePortName::Set(findPort_());
}

MainDeviceCheckResult MainWindowDevice::Opening(MainDeviceState& state) {
    return OpeningDeviceCheck(link_, state);
}

MainDeviceCheckResult MainWindowDevice::Presence(MainDeviceState& state) {
    return PresenceDeviceCheck(link_, state, findPort_);
}

QFont MainWindowDevice::DeviceLineFont() {
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kDeviceLinePixels);
    return font;
}

}  // namespace updatedeck
