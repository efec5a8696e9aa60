#include "DeviceCommand.h"

#include <cstdio>

#include "CliDevice.h"
#include "CliJson.h"
#include "app/CliTexts.h"
#include "app/TerminalSafe.h"
#include "app/Utf8.h"
#include "device/DeviceCommands.h"
#include "device/FirmwareUpgrade.h"

namespace updatedeck {
namespace {

// The first 12 characters of the ID are the owner's account password: shown only on request.
std::string ShownId(const std::string& id, bool showSecrets) {
    // One asterisk per character as Utf8CountChars counts them, so an ID of 16 characters shows as
    // 16 asterisks and its length stays visible.
    return showSecrets ? id : std::string(Utf8CountChars(id), '*');
}

void PrintInfo(const DeviceIdentity& identity, const DeviceVersions& versions, bool showSecrets,
               bool json) {
    const std::string id = ShownId(identity.id, showSecrets);
    // The same fields, in the same order, for the lines and the document.
    const std::pair<const char*, const std::string*> fields[] = {{"ID", &id},
                                                                 {"SN", &identity.sn},
                                                                 {"PCB", &identity.pcb},
                                                                 {"Date", &identity.date},
                                                                 {"Type", &identity.type},
                                                                 {"Boot", &versions.boot},
                                                                 {"Download", &versions.download},
                                                                 {"Software", &versions.software},
                                                                 {"Product", &versions.product}};
    if (json) {
        Json::Value document(Json::objectValue);
        for (const auto& [key, value] : fields) {
            document[key] = *value;
        }
        PrintJson(document);
        return;
    }
    for (const auto& [key, value] : fields) {
        std::printf("%s=%s\n", key, TerminalSafe(*value).c_str());
    }
}

int RunInfo(CliRun& run) {
    CliDevice setup(run);
    if (!setup.Open(run)) {
        return 1;
    }
    const auto identity = ReadDeviceIdentity(setup.link);
    // The versions are read only once the identity is there; a failed identity leaves both empty
    // and takes the shared error exit below.
    const auto versions = identity ? ReadVersionInfo(setup.link) : std::nullopt;
    setup.comm.ClosePort();
    if (!identity || !versions) {
        setup.ui.ShowPortMessage();
        return 1;
    }
    PrintInfo(*identity, *versions, run.options.showSecrets, run.options.json);
    return 0;
}

int RunUpgrade(CliRun& run) {
    CliDevice setup(run);
    if (!setup.Open(run) || !PrepareDownloadMode(setup.link)) {
        return 1;
    }
    FirmwareUpgrade upgrade(setup.link, setup.ui);
    const bool succeeded = upgrade.SendPackageFolder(run.options.folder);
    setup.comm.ClosePort();
    if (!succeeded) {
        // After the window's message, which step failed and why.
        std::fprintf(stderr, "%s\n", TerminalSafe(upgrade.FailureText()).c_str());
    }
    return succeeded ? 0 : 1;
}

}  // namespace

int RunDeviceCommand(CliRun& run) {
    // Every action other than Upgrade runs the info report, so a new DeviceAction value needs a
    // branch here.
    return run.options.deviceAction == CliOptions::DeviceAction::Upgrade ? RunUpgrade(run)
                                                                         : RunInfo(run);
}

}  // namespace updatedeck
