#include "ScannerPortCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "device/DevicePortFinder.h"
#include "device/PortHolder.h"

namespace updatedeck {
namespace {

// The group serial ports commonly belong to, for a port whose own group is root's.
constexpr const char* kSerialGroup = "dialout";

std::string ModeText(unsigned mode) {
    char text[8];
    // The mask leaves at most four octal digits, which fit the buffer: mode 0660 gives "0660".
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

std::string Descriptions() {
    std::string text;
    for (const char* description : kScannerDescriptions) {
        text += (text.empty() ? "\"" : ", \"") + std::string(description) + "\"";
    }
    return text;
}

bool ProcessRunning(const std::string& procRoot, const std::string& name) {
    std::error_code error;
    // With the error code, a process table that cannot be opened gives an empty loop, and so
    // false, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(procRoot, error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) {
            continue;
        }
        // Linux keeps at most 15 characters of a process's name in comm, and "ModemManager" fits.
        // A process that ended since the listing makes getline fail and is passed over.
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        if (std::getline(comm, command) && command == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

ScannerPortCheck::ScannerPortCheck(const HostFacts& host, ScannerPortSetup setup,
                                   const DoctorTexts& texts)
    : host_(host), setup_(std::move(setup)), texts_(texts) {}

DoctorReport ScannerPortCheck::Run() {
    CheckRule();
    const std::vector<std::string> ports = FindDevicePorts(setup_.sysRoot, setup_.devRoot);
    // Without ports the loop below does nothing, but the ModemManager finding is still made.
    if (ports.empty()) {
        report_.Add({"scanner.port",
                     {},
                     DoctorStatus::Warn,
                     texts_.Get("NoScannerPort", {Descriptions()}),
                     texts_.Get("FixPlugScanner")});
    }
    for (const std::string& port : ports) {
        report_.Add({"scanner.port", port, DoctorStatus::Ok, texts_.Get("ScannerPortFound"), {}});
        CheckAccess(port);
        CheckHolder(port);
    }
    CheckModemManager();
    return report_;
}

void ScannerPortCheck::CheckRule() {
    for (const std::string& folder : setup_.ruleFolders) {
        if (host_.Exists(folder + "/" + setup_.ruleName)) {
            ruleFolder_ = folder;
            report_.Add({"scanner.rule",
                         setup_.ruleName,
                         DoctorStatus::Ok,
                         texts_.Get("RuleInstalled", {folder}),
                         {}});
            return;
        }
    }
    report_.Add({"scanner.rule", setup_.ruleName, DoctorStatus::Warn,
                 texts_.Get("RuleMissing", {InstalledRuleFolder()}),
                 texts_.Get("FixInstallRule", {setup_.ruleName, InstalledRuleFolder()})});
}

// The package's folder, not /etc: udev reads both, and a copy in /etc would hide later updates
// of the packaged rule.
std::string ScannerPortCheck::InstalledRuleFolder() const {
    return setup_.installedRuleFolder.empty() ? std::string(UPDATEDECK_UDEV_RULE_DIR)
                                              : setup_.installedRuleFolder;
}

void ScannerPortCheck::CheckAccess(const std::string& port) {
    const FileOwnership owner = host_.Ownership(port);
    const std::string described = owner.owner + ":" + owner.group + " " + ModeText(owner.mode);
    if (host_.CanReadWrite(port)) {
        report_.Add({"scanner.access",
                     port,
                     DoctorStatus::Ok,
                     texts_.Get("PortOpenable", {described}),
                     {}});
        return;
    }
    report_.Add({"scanner.access", port, DoctorStatus::Fail,
                 texts_.Get("PortNotOpenable", {described, host_.User().name}), AccessFix(owner)});
}

// Without the rule, the rule is the fix. With it, the port should carry the seat's ACL: a
// user without a local session needs the group that the mode bits let in.
std::string ScannerPortCheck::AccessFix(const FileOwnership& owner) const {
    if (ruleFolder_.empty()) {
        return texts_.Get("FixInstallRule", {setup_.ruleName, InstalledRuleFolder()});
    }
    const UserIdentity user = host_.User();
    const bool groupMayWrite = (owner.mode & 0060) == 0060 && owner.gid != 0;
    const std::string group = groupMayWrite ? owner.group : kSerialGroup;
    const bool member =
        std::find(user.groups.begin(), user.groups.end(), owner.gid) != user.groups.end();
    if (groupMayWrite && !member) {
        return texts_.Get("FixJoinGroup", {group, user.name});
    }
    return texts_.Get("FixLocalSession", {setup_.ruleName, group, user.name});
}

void ScannerPortCheck::CheckHolder(const std::string& port) {
    const std::string holder = FindPortHolder(setup_.procRoot, port);
    // The holder's text is matched by its end. The leading comma and "pid" keep the number whole:
    // "x, pid 142" does not end in ", pid 42". A selfPid of 0 switches the test off.
    const std::string self = ", pid " + std::to_string(setup_.selfPid);
    const bool ours = !holder.empty() && setup_.selfPid > 0 && holder.size() > self.size() &&
                      holder.compare(holder.size() - self.size(), self.size(), self) == 0;
    if (holder.empty() || ours) {
        report_.Add({"scanner.busy",
                     port,
                     DoctorStatus::Ok,
                     texts_.Get(ours ? "PortHeldByUs" : "PortFree"),
                     {}});
        return;
    }
    report_.Add({"scanner.busy", port, DoctorStatus::Fail, texts_.Get("PortHeld", {holder}),
                 texts_.Get("FixPortHeld", {holder})});
}

void ScannerPortCheck::CheckModemManager() {
    if (!ProcessRunning(setup_.procRoot, "ModemManager")) {
        report_.Add(
            {"scanner.modemmanager", {}, DoctorStatus::Ok, texts_.Get("ModemManagerAbsent"), {}});
    } else if (!ruleFolder_.empty()) {
        // The installed rule is taken as enough here; its content is not read.
        report_.Add(
            {"scanner.modemmanager", {}, DoctorStatus::Ok, texts_.Get("ModemManagerKeptAway"), {}});
    } else {
        report_.Add({"scanner.modemmanager",
                     {},
                     DoctorStatus::Warn,
                     texts_.Get("ModemManagerNotKeptAway"),
                     texts_.Get("FixModemManager")});
    }
}

}  // namespace updatedeck
