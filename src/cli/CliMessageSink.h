#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "app/MessageSink.h"
#include "app/ProgressLine.h"

namespace updatedeck {

// Messages of the command-line program: "title: text" lines on standard error. A service that
// could not be reached is followed by `connectionHint` (where the system check is), if given.
// The progress shares the stream: a message ends the progress line being redrawn first.
class CliMessageSink : public MessageSink {
  public:
    explicit CliMessageSink(std::FILE* out = stderr, std::string connectionHint = {})
        : out_(out), connectionHint_(std::move(connectionHint)), progressLine_(out) {}
    void ShowMessage(const std::string& text, const std::string& title) override;
    void ShowConnectionFailure(const std::string& text, const std::string& title) override;
    // Every line written so far, as written: a --json run that fails repeats them.
    std::vector<std::string> shown() const;
    ProgressLine& progressLine() { return progressLine_; }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> shown_;
    std::FILE* out_;
    std::string connectionHint_;
    ProgressLine progressLine_;
};

}  // namespace updatedeck
