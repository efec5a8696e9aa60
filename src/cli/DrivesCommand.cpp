#include "DrivesCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "CliField.h"
#include "CliJson.h"
#include "app/TerminalSafe.h"
#include "app/Texts.h"
#include "download/CardRunPreparation.h"
#include "storage/CardIdentity.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {
namespace {

// The identity of each card; a card whose identity file was passed over (a link, a FIFO, a
// device, a huge file) is listed without a serial number, and said so on standard error.
std::vector<std::string> CardSerials(const std::vector<std::string>& drives,
                                     const LanguageTexts& texts) {
    std::vector<std::string> serials;
    for (const std::string& drive : drives) {
        const CardIdentityReading reading = ReadCardIdentityChecked(drive);
        if (reading.check.untrusted) {
            CardCheck named = reading.check;
            named.entry = drive + "/" + named.entry;
            std::fprintf(stderr, "%s\n", TerminalSafe(CardRefusalText(texts, named)).c_str());
        }
        serials.push_back(reading.identity.serialNo);
    }
    return serials;
}

}  // namespace

int RunDrivesCommand(CliRun& run) {
    const DriveListResult found =
        SystemDriveList(run.context.settings.device).FindRemovableDrives();
    if (!found.ok) {
        run.messages.ShowMessage(found.error, "");
        return 1;
    }
    const LanguageTexts& texts = run.session.texts();
    const std::vector<std::string> serials = CardSerials(found.drives, texts);
    if (run.options.json) {
        // The mount points as they are: JSON has escapes of its own. An empty list says no card.
        Json::Value document(Json::objectValue);
        document["drives"] = Json::Value(Json::arrayValue);
        for (std::size_t i = 0; i < found.drives.size(); ++i) {
            Json::Value entry(Json::objectValue);
            entry["mountPoint"] = found.drives[i];
            entry["serialNo"] = serials[i];
            document["drives"].append(entry);
        }
        PrintJson(document);
        return 0;
    }
    if (found.drives.empty()) {
        run.messages.ShowMessage(texts.Get("UpdateDeck", "InsertTFCard"),
                                 texts.Get("UpdateDeckDlg", "MessageBoxHint"));
        return 0;
    }
    for (std::size_t i = 0; i < found.drives.size(); ++i) {
        std::printf("%s\t%s\n", CliField(found.drives[i]).c_str(), CliField(serials[i]).c_str());
    }
    return 0;
}

}  // namespace updatedeck
