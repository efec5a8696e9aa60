#include "DeviceCommand.h"

#include <cstdio>

#include "CliDevice.h"
#include "app/CliTexts.h"
#include "app/Utf8.h"
#include "device/DeviceCommands.h"
#include "device/FirmwareUpgrade.h"

namespace updatedeck {
namespace {

// The first 12 characters of the ID are the owner's account password: shown only on request.
std::string ShownId(const std::string& id, bool showSecrets) {
    return showSecrets ? id : std::string(Utf8CountChars(id), '*');
}

int RunInfo(CliRun& run, bool showSecrets) {
    CliDevice setup(run);
    if (!setup.Open(run)) {
        return 1;
    }
    const auto identity = ReadDeviceIdentity(setup.link);
    const auto versions = identity ? ReadVersionInfo(setup.link) : std::nullopt;
    setup.comm.ClosePort();
    if (!identity || !versions) {
        setup.ui.ShowPortMessage();
        return 1;
    }
    std::printf("ID=%s\nSN=%s\nPCB=%s\nDate=%s\nType=%s\n",
                ShownId(identity->id, showSecrets).c_str(), identity->sn.c_str(),
                identity->pcb.c_str(), identity->date.c_str(), identity->type.c_str());
    std::printf("Boot=%s\nDownload=%s\nSoftware=%s\nProduct=%s\n", versions->boot.c_str(),
                versions->download.c_str(), versions->software.c_str(), versions->product.c_str());
    return 0;
}

int RunUpgrade(CliRun& run) {
    const auto& args = run.args;
    if (args.size() != 3 || args[1] != "--folder") {
        const char* key =
            args.size() == 2 && args[1] == "--folder" ? "MissingValue" : "UnknownOption";
        const std::string detail = args.size() >= 2 ? args[1] : "--folder";
        std::fprintf(stderr, "%s\n", CliText(run.context.session.appDir, key, detail).c_str());
        return 2;
    }
    CliDevice setup(run);
    if (!setup.Open(run) || !PrepareDownloadMode(setup.link)) {
        return 1;
    }
    FirmwareUpgrade upgrade(setup.link, setup.ui);
    const bool succeeded = upgrade.SendPackageFolder(args[2]);
    setup.comm.ClosePort();
    return succeeded ? 0 : 1;
}

}  // namespace

int RunDeviceCommand(CliRun& run) {
    const std::string what = run.args.empty() ? std::string() : run.args.front();
    if (what == "info" && run.args.size() == 1) {
        return RunInfo(run, false);
    }
    if (what == "info" && run.args.size() == 2 && run.args[1] == "--show-secrets") {
        return RunInfo(run, true);
    }
    if (what == "upgrade") {
        return RunUpgrade(run);
    }
    std::fprintf(stderr, "%s\n",
                 CliText(run.context.session.appDir, "UnknownCommand", "device " + what).c_str());
    return 2;
}

}  // namespace updatedeck
