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
// on standard error. The link is the session's scanner connection.
struct CliDevice {
    explicit CliDevice(CliRun& run);
    ~CliDevice();
    CliDevice(const CliDevice&) = delete;
    CliDevice& operator=(const CliDevice&) = delete;

    // Opens the scanner's port; tells why when that fails.
    bool Open(CliRun& run);

    UpdateSession& session;
    std::string appDir;
    const LanguageTexts& texts;  // the session's
    CliProgressSink progress;
    NullControlsEnabler controls;
    DeviceUi ui;
    ScannerConnection& scanner;
    CComComm& comm;  // the scanner connection's
    DeviceLink& link;
};

}  // namespace updatedeck
