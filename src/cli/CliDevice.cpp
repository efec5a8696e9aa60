#include "CliDevice.h"
#include "app/TerminalSafe.h"

#include <cstdio>

namespace updatedeck {

CliDevice::CliDevice(CliRun& run)
    : session(run.session),
      appDir(run.context.session.appDir),
      texts(run.session.texts()),
      progress(run.messages.progressLine()),
      ui{run.messages, progress, controls, DeviceTexts::From(texts)},
      scanner(run.session.ConnectScanner(&ui)),
      comm(scanner.Comm()),
      link(scanner.Link()) {
    link.SetPortName(scanner.FindPort());
}

CliDevice::~CliDevice() {
    session.ReleaseScanner(scanner);
}

bool CliDevice::Open(CliRun& run) {
    if (link.PortName().empty()) {
        run.messages.ShowMessage(texts.Get("UpdateDeckDlg", "DeviceExitInfo"), ui.texts.hint);
        return false;
    }
    if (!link.OpenDeviceLink()) {
        std::fprintf(stderr, "%s\n", TerminalSafe(comm.LastOpenResult().detail).c_str());
        return false;
    }
    return true;
}

}  // namespace updatedeck
