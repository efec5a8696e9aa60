#pragma once

#include <cstdio>

#include "app/ProgressLine.h"
#include "app/ProgressSink.h"

namespace updatedeck {

// Progress of the command-line program: "progress: N %" on its progress line each time the
// percentage changes.
class CliProgressSink : public ProgressSink {
  public:
    explicit CliProgressSink(ProgressLine& line) : line_(line) {}
    void SetRange(int lower, int upper) override;
    void SetStep(int) override {}
    void SetPosition(int position) override;

  private:
    ProgressLine& line_;
    int lower_ = 0;
    int upper_ = 0;
    int lastPercent_ = -1;
};

}  // namespace updatedeck
