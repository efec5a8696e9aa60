/*
 * Builds the scanner connection for a command, then opens its port on request.
 */
#include "CliDevice.h"

#include <cstdio>

#include "app/CliTexts.h"
#include "device/DevicePortName.h"

namespace updatedeck {

// The order of the members matters: `ui` takes the progress and controls, the scanner takes the
// address of `ui`, and `comm` and `link` come from the scanner. The port name is set last, for
// Open to check.
CliDevice::CliDevice(CliRun& run)
    : appDir(run.context.session.appDir),
      texts(LanguageFile(appDir, MessageLanguage(appDir))),
      ui{run.messages, progress, controls, DeviceTexts::From(texts)},
      scanner(appDir, run.context.settings.device, &ui),
      comm(scanner.Comm()),
      link(scanner.Link()) {
    DevicePortName::Set(scanner.FindPort());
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
