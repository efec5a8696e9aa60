#pragma once

#include <string>
#include <vector>

#include "DoctorReport.h"
#include "DoctorTexts.h"
#include "HostFacts.h"

namespace updatedeck {

// Where the scanner check looks: the device roots of the settings, the process table, and the
// folders udev reads rules from (the package installs its rule under the first of the system
// folders; a copy under /etc overrides it).
struct ScannerPortSetup {
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
    std::string procRoot = "/proc";
    std::vector<std::string> ruleFolders = {"/etc/udev/rules.d", "/usr/lib/udev/rules.d",
                                            "/lib/udev/rules.d"};
    std::string ruleName = "70-updatedeck.rules";
    // Where this build installs the rule; empty: the folder `install` uses.
    std::string installedRuleFolder;
    // This process: the program's own open port is no other program's hold on it.
    int selfPid = 0;
};

// The scanner's ports: which are present, whether this user may open each (and if not, which
// of the udev rule, a local session or a group would let them), who else holds one open, and
// whether ModemManager, which probes fresh serial ports, is kept away from it. It opens no port.
class ScannerPortCheck {
  public:
    ScannerPortCheck(const HostFacts& host, ScannerPortSetup setup, const DoctorTexts& texts);
    DoctorReport Run();

  private:
    void CheckRule();
    void CheckAccess(const std::string& port);
    void CheckHolder(const std::string& port);
    void CheckModemManager();
    std::string AccessFix(const FileOwnership& owner) const;
    std::string InstalledRuleFolder() const;

    const HostFacts& host_;
    ScannerPortSetup setup_;
    const DoctorTexts& texts_;
    DoctorReport report_;
    std::string ruleFolder_;  // where the rule is installed; empty when nowhere
};

}  // namespace updatedeck
