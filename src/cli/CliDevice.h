#pragma once

#include <string>

#include "CliCommand.h"
#include "CliProgressSink.h"
#include "app/ControlsEnabler.h"
#include "app/Texts.h"
#include "device/ScannerConnection.h"

namespace updatedeck {

// The connected scanner as a command sees it, set up as the main window would have it: the port
// found under the settings' roots, the link with its messages on the terminal and its progress
// on standard error.
struct CliDevice {
    explicit CliDevice(CliRun& run);

    // Opens the scanner's port; tells why when that fails.
    bool Open(CliRun& run);

    std::string appDir;
    LanguageTexts texts;
    CliProgressSink progress;
    NullControlsEnabler controls;
    DeviceUi ui;
    ScannerConnection scanner;
    CComComm& comm;  // the scanner connection's
    DeviceLink& link;
};

}  // namespace updatedeck
