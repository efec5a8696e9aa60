#pragma once

#include <cstdio>

#include "app/MessageSink.h"

namespace updatedeck {

// Messages of the command-line program: "title: text" lines on standard error.
class CliMessageSink : public MessageSink {
  public:
    explicit CliMessageSink(std::FILE* out = stderr) : out_(out) {}
    void ShowMessage(const std::string& text, const std::string& title) override;

  private:
    std::FILE* out_;
};

}  // namespace updatedeck
