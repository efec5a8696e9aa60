#include "OutdatedCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "CatalogueCommand.h"
#include "CliField.h"
#include "CliJson.h"
#include "app/CliTexts.h"
#include "catalogue/InstalledColumn.h"
#include "catalogue/PackagesBehind.h"
#include "storage/CardIdentity.h"

namespace updatedeck {
namespace {

void PrintBehindJson(const std::vector<PackageBehind>& behind, const CatalogueOutcome& load) {
    Json::Value document(Json::objectValue);
    document["outdated"] = Json::Value(Json::arrayValue);
    for (const PackageBehind& row : behind) {
        Json::Value entry(Json::objectValue);
        entry["name"] = row.name;
        entry["installed"] = row.installed;
        entry["latest"] = row.latest;
        document["outdated"].append(entry);
    }
    document["failedQueries"] = FailedQueriesJson(load.failures);
    PrintJson(document);
}

}  // namespace

int RunOutdatedCommand(CliRun& run) {
    const CliOptions& options = run.options;
    const std::string& appDir = run.context.session.appDir;
    CliSignInOptions signIn = options.signIn;
    SignedInTarget target;
    if (!options.card.empty()) {
        // The card is signed in for with the serial number it belongs to.
        target.cardDrive = options.card;
        signIn.serialText = ReadCardIdentity(options.card).serialNo;
        signIn.serialGiven = true;
        if (signIn.serialText.empty()) {
            run.messages.ShowMessage(CliText(appDir, "CardWithoutSerial", options.card), "");
            return 1;
        }
    }
    CliCatalogue catalogue;
    if (const int status = OpenCliCatalogue(run, signIn, std::nullopt, catalogue)) {
        return status;
    }
    if (options.card.empty()) {
        // --serial speaks of the serial number's scanner and cards, whichever scanner is on the
        // cable; without it the scanner on the cable was signed in for.
        target = SignedInTargetOf(run.context.session);
        (options.signIn.serialGiven ? target.deviceSerial : target.cardDrive).clear();
    }
    const std::vector<PackageBehind> behind =
        PackagesBehind(catalogue.list, InstalledColumn::Read(appDir, target));
    if (options.json) {
        PrintBehindJson(behind, catalogue.load);
    } else {
        for (const PackageBehind& row : behind) {
            std::printf("%s\t%s\t%s\n", CliField(row.name).c_str(), CliField(row.installed).c_str(),
                        CliField(row.latest).c_str());
        }
    }
    // A list left short may hide a package behind: nothing can be promised then.
    if (!catalogue.load.ok()) {
        return 1;
    }
    return behind.empty() ? 0 : kSomethingBehindStatus;
}

}  // namespace updatedeck
