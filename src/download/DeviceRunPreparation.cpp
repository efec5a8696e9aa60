#include "DeviceRunPreparation.h"

#include "device/DeviceCommands.h"

namespace updatedeck {

DeviceRunCheck PrepareDeviceRun(DeviceLink& link, const std::string& deviceSerialNo,
                                const std::string& serialText) {
    const DeviceUi& ui = *link.Ui();
    // The link shows the port message itself when it knows a port it cannot open.
    const bool portKnown = !link.PortName().empty();
    if (!link.OpenDeviceLink()) {
        if (!portKnown) {
            ui.ShowPortMessage();
        }
        return DeviceRunCheck::NoLink;
    }
    if (deviceSerialNo.empty()) {
        ui.messages.ShowMessage(ui.texts.deviceState, ui.texts.hint);
        return DeviceRunCheck::NoDeviceSerial;
    }
    if (deviceSerialNo != serialText) {
        ui.messages.ShowMessage(ui.texts.SerialMismatch(), ui.texts.hint);
        return DeviceRunCheck::SerialDiffers;
    }
    if (!PrepareDownloadMode(link)) {
        link.Comm().ClosePort();
        return DeviceRunCheck::NotReady;
    }
    return DeviceRunCheck::Ready;
}

}  // namespace updatedeck
