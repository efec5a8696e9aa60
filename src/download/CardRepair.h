#pragma once

#include <map>
#include <string>
#include <vector>

#include "storage/CardContentCheck.h"
#include "storage/InstallHistory.h"
#include "storage/PackageStore.h"

namespace updatedeck {

struct CardRepairSetup {
    std::string appDir;
    std::string cardDrive;
    std::string codePage = "UTF-8";  // of member names in packages without the UTF-8 flag
};

struct CardRepairOutcome {
    std::vector<std::string> reinstalled;  // the rows' names
    // Damaged rows whose package this computer lacks: per name, the version the card should hold.
    std::map<std::string, std::string> notKept;
    std::vector<std::string> failures;  // why a reinstall failed, for the terminal
    CardContentReport after;            // the card checked again

    bool Whole() const { return after.ok && !after.packages.empty() && after.Whole(); }
};

// Reinstalls, from the packages kept on this computer, exactly the packages `before` found
// damaged or missing, records each as an install and checks the card again. Touches no network:
// a package that is not kept is left as it is and named.
CardRepairOutcome RepairCardFromStore(const CardRepairSetup& setup, const CardContentReport& before,
                                      const InstallHistory& history, PackageStore& store);

}  // namespace updatedeck
