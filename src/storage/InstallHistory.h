#pragma once

#include <cstdint>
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

// The history of installs in the program folder: one JSON record a line, appended to, so that
// whatever a crash cuts short costs at most the record being written. Only a regular file is
// read or written, never through a link; appends of several processes take turns under an
// exclusive lock. The file is held to `maxBytes`: a read looks at its last `maxBytes` only, and
// the append that finds it larger first rewrites it with its newer half, keeping besides the
// newest record of every row on every card and scanner.
class InstallHistory {
  public:
    static constexpr std::uint64_t kMaxBytes = 64ull * 1024 * 1024;

    explicit InstallHistory(std::string path, std::uint64_t maxBytes = kMaxBytes)
        : path_(std::move(path)), maxBytes_(maxBytes) {}
    static InstallHistory InAppDir(const std::string& appDir);

    const std::string& path() const { return path_; }

    // Adds the record as one line, in one write to the end of the file, flushed to the disk
    // before it returns. A line a crash left unfinished is ended first, so that it cannot take
    // the new record with it.
    FileResult Append(const InstallRecord& record) const;

    // Every record in the order written. A line that holds no record, such as the last one cut
    // short by a crash, is passed over. No file is an empty history; anything but a regular
    // file, or a file that cannot be read, is a failure.
    InstallHistoryReading Read() const;

  private:
    FileResult Trim(int fd) const;

    std::string path_;
    std::uint64_t maxBytes_;
};

}  // namespace updatedeck
