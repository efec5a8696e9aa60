#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CatalogueCommand.h"
#include "CliCommand.h"
#include "download/RowsDownload.h"

namespace updatedeck {

class CliDevice;

// download --serial TEXT [--password P] [--variant CAPTION] [--combination ITEM]
//          [--languages NAME,NAME...] --card MOUNTPOINT
// Signs in and loads the catalogue as `catalogue` does, then runs the download onto the card as
// the Download button does. Progress on standard error; "installed", name and version per
// installed row on standard output; exit 0 only when every pass ran.
int RunDownloadCommand(CliRun& run);

// What the command line lends a Download: the signed-in catalogue, the scanner's link in device
// mode, the list and the progress line. It stays where it is while `start` refers to it.
struct CliDownload {
    CliDownload();
    ~CliDownload();

    CliCatalogue catalogue;
    std::unique_ptr<CliDevice> device;
    std::unique_ptr<DownloadRunList> list;
    std::unique_ptr<DownloadRunUi> ui;
    std::optional<RowsDownloadStart> start;
};

// Signs in and opens the catalogue with `options` in place of the command line's, and fills
// `out.start`. 0 when it is filled; otherwise the exit status, with the reason shown.
int OpenCliDownload(CliRun& run, const CliOptions& options, CliDownload& out);

// The end of a Download on the terminal: its refusal, or the failures of the run after its
// progress line. The exit status: 0 only when every row asked for is installed.
int ShowDownloadEnd(CliRun& run, const CliDownload& download, const RowsDownloadOutcome& outcome);

}  // namespace updatedeck
