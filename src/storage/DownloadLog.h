#pragma once

#include <string>
#include <vector>

#include "app/AtomicFile.h"

namespace updatedeck {

// "LogDownload.ini" in the program folder: the rows of every pass of the run in progress,
// numbered so that the passes follow each other without gaps.

struct DownloadLogRow {
    std::string versionDetailId;  // decimal text, or empty
    std::string version;          // the list's version column
    std::string softName;         // the list's name column
};

// The entry number of list row `row` in pass `pass` (both from 0) of a list of `rowCount` rows.
long DownloadLogEntry(std::size_t row, std::size_t pass, std::size_t rowCount);

// Writes the rows of one pass and "TotalCnt" as one replacement of the file. A pass without
// rows writes nothing.
FileResult WriteDownloadLog(const std::string& appDir, std::size_t pass,
                            const std::vector<DownloadLogRow>& rows);

// Clears the read-only state of the log and deletes it; a missing log is no failure.
FileResult DeleteDownloadLog(const std::string& appDir);

}  // namespace updatedeck
