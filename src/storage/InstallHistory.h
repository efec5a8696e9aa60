#pragma once

#include <string>
#include <vector>

#include "InstallRecord.h"
#include "app/AtomicFile.h"

namespace updatedeck {

struct InstallHistoryReading {
    bool ok = false;
    std::string error;  // the system's reason when the file is there but cannot be read
    std::vector<InstallRecord> records;  // oldest first
};

// The history of installs in the program folder: one JSON record a line, appended to and never
// rewritten, so that whatever a crash cuts short costs at most the record being written.
class InstallHistory {
  public:
    explicit InstallHistory(std::string path) : path_(std::move(path)) {}
    static InstallHistory InAppDir(const std::string& appDir);

    const std::string& path() const { return path_; }

    // Adds the record as one line, in one write to the end of the file, flushed to the disk
    // before it returns. A line a crash left unfinished is ended first, so that it cannot take
    // the new record with it.
    FileResult Append(const InstallRecord& record) const;

    // Every record in the order written. A line that holds no record, such as the last one cut
    // short by a crash, is passed over. No file is an empty history.
    InstallHistoryReading Read() const;

  private:
    std::string path_;
};

}  // namespace updatedeck
