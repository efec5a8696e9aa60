#include "SystemCheck.h"

#include <unistd.h>

#include "BusPresence.h"
#include "CardReaderCheck.h"
#include "CurlNetProbe.h"
#include "HostFacts.h"
#include "NetworkCheck.h"
#include "ScannerPortCheck.h"
#include "SessionCheck.h"
#include "WorkingFolderCheck.h"
#include "app/ProgramFiles.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {

// The list is built on the first call and lives as long as the program, so callers may keep the
// reference. A name added here needs its own branch in RunGroup, or it would run the session
// check.
const std::vector<std::string>& SystemCheckGroups() {
    static const std::vector<std::string> groups = {"folder", "scanner", "card", "network",
                                                    "session"};
    return groups;
}

// The pointers inside `parts` are copied, not what they point to: those objects must outlive the
// check.
SystemCheck::SystemCheck(std::string appDir, AppSettings settings, DoctorTexts texts,
                         SystemCheckParts parts)
    : appDir_(std::move(appDir)),
      settings_(std::move(settings)),
      texts_(std::move(texts)),
      parts_(std::move(parts)) {}

DoctorReport SystemCheck::Run(const std::function<void(int done, int total)>& groupDone) {
    DoctorReport report;
    const std::vector<std::string>& groups = SystemCheckGroups();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        report.Append(RunGroup(groups[i]));
        if (groupDone) {
            // Counts finished groups, not started ones: with five groups the calls are (1, 5) up
            // to (5, 5).
            groupDone(static_cast<int>(i + 1), static_cast<int>(groups.size()));
        }
    }
    return report;
}

DoctorReport SystemCheck::RunGroup(const std::string& group) {
    const SystemHostFacts systemHost;
    const HostFacts& host = parts_.host ? *parts_.host : systemHost;
    if (group == "folder") {
        return WorkingFolderCheck(host, DescribeWorkingFolder(appDir_), texts_).Run();
    }
    if (group == "scanner") {
        ScannerPortSetup setup;
        setup.sysRoot = settings_.device.sysRoot;
        setup.devRoot = settings_.device.devRoot;
        setup.procRoot = parts_.procRoot;
        if (!parts_.udevRuleFolders.empty()) {
            setup.ruleFolders = parts_.udevRuleFolders;
        }
        setup.selfPid = static_cast<int>(getpid());
        return ScannerPortCheck(host, setup, texts_).Run();
    }
    if (group == "card") {
        const SystemDriveList systemDrives(settings_.device);
        return CardReaderCheck(parts_.drives ? *parts_.drives : systemDrives, host,
                               settings_.device.mountInfo, texts_)
            .Run();
    }
    if (group == "network") {
        CurlNetProbe systemProbe(CaFilePath(appDir_, settings_.network.caFile));
        NetworkCheckSetup setup;
        setup.hosts = {settings_.network.geoHost, settings_.network.configHostChina,
                       settings_.network.configHostGlobal};
        setup.fixedHosts = {settings_.soap.productHost, settings_.soap.accountHost};
        setup.urlTableFile = UrlTableFile(appDir_);
        if (parts_.now) {
            setup.now = parts_.now;
        }
        return NetworkCheck(parts_.probe ? *parts_.probe : systemProbe, setup, texts_).Run();
    }
    const SystemBusPresence systemBus;
    return SessionCheck(parts_.bus ? *parts_.bus : systemBus, texts_).Run();
}

}  // namespace updatedeck
