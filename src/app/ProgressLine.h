#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace updatedeck {

// The progress of a terminal program on one stream. On a terminal each report redraws the one
// line in place; elsewhere (a pipe, a log file) each report is a line of its own, which scripts
// read as they come. A line wider than the terminal is cut to fit: one that wrapped could not be
// drawn over.
class ProgressLine {
  public:
    // Redraws where `out` is a terminal.
    explicit ProgressLine(std::FILE* out);
    ProgressLine(std::FILE* out, bool redraw);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(const std::string& line);
    // Ends a line being redrawn, so that what is written next starts on a line of its own.
    void Break();

  private:
    std::mutex mutex_;
    std::FILE* out_;
    bool redraw_;
    bool open_ = false;
};

}  // namespace updatedeck
