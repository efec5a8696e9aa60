#pragma once

#include <cstdio>

#include "app/ProgressSink.h"

namespace updatedeck {

// Progress of the command-line program: a "progress: N %" line on standard error each time the
// percentage changes.
class CliProgressSink : public ProgressSink {
  public:
    explicit CliProgressSink(std::FILE* out = stderr) : out_(out) {}
    void SetRange(int lower, int upper) override;
    void SetStep(int) override {}
    void SetPosition(int position) override;

  private:
    std::FILE* out_;
    int lower_ = 0;
    int upper_ = 0;
    int lastPercent_ = -1;
};

}  // namespace updatedeck
