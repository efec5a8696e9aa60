#pragma once

#include <map>
#include <optional>
#include <string>

#include "DownloadRunAssembly.h"
#include "RunPreparation.h"
#include "app/AppContext.h"
#include "catalogue/CatalogueOpening.h"
#include "catalogue/CatalogueOutcome.h"

namespace updatedeck {

// What a front-end starts a Download with: its open catalogue with the failed queries of the
// load that filled its list, what the controls say, the steps it takes its own way and what it
// lends the run (the whole list: a run of some rows sees the others through ChosenRowsList).
struct RowsDownloadStart {
    CatalogueOpening& catalogue;
    CatalogueOutcome load;
    RunRequest request;
    RunPreparationSteps steps;
    RunFrontEnd frontEnd;
};

struct RowsDownloadOutcome {
    std::optional<RunRefusal> refused;  // the run did not start
    DownloadRunOutcome run;
    bool deviceRun = false;

    // Every row the run was asked for is installed: a list that a failed query left short
    // installed less than the catalogue holds, and a scanner run ends with the upgrade.
    bool Complete(const CatalogueOutcome& load) const {
        return !refused && load.ok() && run.everyPass && (!deviceRun || run.firmwareUpgraded);
    }
};

// Per row name, the version a run of some rows installs.
using RowVersions = std::map<std::string, std::string>;

// A press of Download, for the window and the command line alike: the preparation's guards, then
// the run of every row, or with `onlyRows` of those rows alone, on the calling thread.
RowsDownloadOutcome DownloadRows(AppContext& context, RowsDownloadStart start,
                                 const RowVersions* onlyRows);

}  // namespace updatedeck
