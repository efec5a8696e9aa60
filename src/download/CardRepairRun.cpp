#include "CardRepairRun.h"

#include "storage/InstallHistory.h"
#include "storage/PackageStore.h"

namespace updatedeck {

CardRepairRun::CardRepairRun(AppContext& context, std::string cardDrive, CardRepairRunParts parts)
    : context_(context), cardDrive_(std::move(cardDrive)), parts_(std::move(parts)) {}

CardRepairRunOutcome CardRepairRun::Run(const CardContentReport& before) {
    const std::string& appDir = context_.session.appDir;
    const InstallHistory history = InstallHistory::InAppDir(appDir);
    PackageStore store(PackageStoreFolderFor(appDir), context_.settings.store.maxBytes);
    CardRepairRunOutcome outcome;
    outcome.fromStore = RepairCardFromStore({appDir, cardDrive_, context_.settings.text.codePage},
                                            before, history, store);
    if (parts_.storeDone) {
        parts_.storeDone(outcome.fromStore);
    }
    if (outcome.fromStore.notKept.empty()) {
        outcome.after = outcome.fromStore.after;
        return outcome;
    }
    DownloadNotKept(before, outcome);
    outcome.after = CheckCardContent(cardDrive_, history);
    return outcome;
}

// Only the card's own scanner is signed in for: its account's packages are the ones the card
// held. A card without an identity names no scanner to sign in for.
void CardRepairRun::DownloadNotKept(const CardContentReport& before,
                                    CardRepairRunOutcome& outcome) {
    if (before.card.serial.empty() || !parts_.openDownload) {
        return;
    }
    if (!parts_.signedInSerial.empty() && parts_.signedInSerial != before.card.serial) {
        return;
    }
    std::optional<RowsDownloadStart> start = parts_.openDownload(before.card.serial);
    if (!start) {
        return;
    }
    const CatalogueOutcome load = start->load;
    outcome.download = DownloadRows(context_, std::move(*start), &outcome.fromStore.notKept);
    outcome.downloaded = outcome.download->Complete(load);
}

}  // namespace updatedeck
