#pragma once

#include <functional>
#include <optional>
#include <string>

#include "CardRepair.h"
#include "RowsDownload.h"
#include "app/AppContext.h"

namespace updatedeck {

struct CardRepairRunOutcome {
    CardRepairOutcome fromStore;
    // The rows the store could not mend, when a download of them was started.
    std::optional<RowsDownloadOutcome> download;
    bool downloaded = false;  // ...and installed every one of them
    CardContentReport after;  // the card checked again at the end

    bool Whole() const { return after.ok && !after.packages.empty() && after.Whole(); }
    // The damaged packages neither the store nor a download reinstalled: per name, the version
    // the card should hold.
    RowVersions NotReinstalled() const { return downloaded ? RowVersions() : fromStore.notKept; }
};

// What a front-end lends a repair.
struct CardRepairRunParts {
    // Called once the store has done what it can, before anything is downloaded.
    std::function<void(const CardRepairOutcome&)> storeDone = nullptr;
    // The Download that reinstalls the rows the store lacks, signed in for the card's scanner
    // (its serial number); nothing when none can be started, with the reason shown. Empty: the
    // repair downloads nothing.
    std::function<std::optional<RowsDownloadStart>(const std::string& cardSerial)> openDownload =
        nullptr;
    // A front-end already signed in for one scanner names it: the card of another scanner then
    // gets only what the store holds, never that scanner's downloads. Empty: the download signs
    // in for the card's own scanner.
    std::string signedInSerial;
};

// "Repair" for the window and the command line alike: exactly the packages `before` found
// damaged or missing reinstalled, from the packages kept on this computer without any network
// where they are kept, else by a Download of those rows alone; then the card checked again. On
// the calling thread.
class CardRepairRun {
  public:
    CardRepairRun(AppContext& context, std::string cardDrive, CardRepairRunParts parts);

    CardRepairRunOutcome Run(const CardContentReport& before);

  private:
    void DownloadNotKept(const CardContentReport& before, CardRepairRunOutcome& outcome);

    AppContext& context_;
    std::string cardDrive_;
    CardRepairRunParts parts_;
};

}  // namespace updatedeck
