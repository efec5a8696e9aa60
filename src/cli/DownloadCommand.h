#pragma once

#include <map>
#include <string>

#include "CliCommand.h"

namespace updatedeck {

// download --serial TEXT [--password P] [--variant CAPTION] [--combination ITEM]
//          [--languages NAME,NAME...] --card MOUNTPOINT
// Signs in and loads the catalogue as `catalogue` does, then runs the download onto the card as
// the Download button does. Progress on standard error; "installed", name and version per
// installed row on standard output; exit 0 only when every pass ran.
int RunDownloadCommand(CliRun& run);

// The same run with `options` in place of the command line's; with `onlyRows`, only the rows it
// names (by name, with the version to install), and nothing printed on standard output.
int DownloadRows(CliRun& run, const CliOptions& options,
                 const std::map<std::string, std::string>* onlyRows);

}  // namespace updatedeck
