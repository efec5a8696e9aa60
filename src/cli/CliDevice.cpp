#include "CliDevice.h"

#include <cstdio>

#include "app/CliTexts.h"
#include "device/DevicePortFinder.h"
#include "device/DevicePortName.h"
#include "device/ResetScript.h"

namespace updatedeck {

CliDevice::CliDevice(CliRun& run)
    : appDir(run.context.session.appDir),
      texts(LanguageFile(appDir, MessageLanguage(appDir))),
      comm(port, SystemClock::Instance(), ResetScriptRunner(appDir)),
      ui{run.messages, progress, controls, DeviceTexts::From(texts)},
      link(comm, SystemClock::Instance(), &ui) {
    const auto& device = run.context.settings.device;
    DevicePortName::Set(FindDevicePort(device.sysRoot, device.devRoot));
}

bool CliDevice::Open(CliRun& run) {
    if (DevicePortName::Get().empty()) {
        run.messages.ShowMessage(texts.Get("UpdateDeckDlg", "DeviceExitInfo"), ui.texts.hint);
        return false;
    }
    if (!link.OpenDeviceLink()) {
        std::fprintf(stderr, "%s\n", comm.LastOpenResult().detail.c_str());
        return false;
    }
    return true;
}

}  // namespace updatedeck
