#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "CliSignIn.h"
#include "app/LanguageList.h"
#include "catalogue/CatalogueOpening.h"
#include "catalogue/CatalogueOutcome.h"
#include "catalogue/RecordedList.h"
#include "catalogue/SerialBox.h"
#include "catalogue/VariantLayout.h"

namespace updatedeck {

// The main window's opening as the command line runs it: signed in, the variant chosen, the list
// loaded. The download command starts its run from here.
struct CliCatalogue {
    VariantLayout layout;
    VariantState variant;
    CombinationBox combination;
    SerialBoxChoice serialBox;
    RecordedList list;
    CatalogueOutcome load;  // the queries of the opening's load that failed
    std::unique_ptr<CatalogueOpening> opening;
};

// 0 when the catalogue is open; otherwise the exit status, with the reason shown.
int OpenCliCatalogue(CliRun& run, const CliSignInOptions& signIn,
                     const std::optional<std::string>& caption, CliCatalogue& out);

// catalogue --serial TEXT [--password P] [--variant CAPTION]: signs in, runs the main window's
// opening load for one variant and prints the layout, the combination box, the rows with their
// version choices and the count label, tab-separated. Status 1 when a query of the load failed.
int RunCatalogueCommand(CliRun& run);

}  // namespace updatedeck
