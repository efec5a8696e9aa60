#include "CliProgressSink.h"

#include <string>

namespace updatedeck {

void CliProgressSink::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    // No percentage equals -1, so a new range prints its first position even at 0.
    lastPercent_ = -1;
}

void CliProgressSink::SetPosition(int position) {
    const long long span = upper_ > lower_ ? upper_ - lower_ : 1;
    long long percent = (static_cast<long long>(position) - lower_) * 100 / span;
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    if (percent != lastPercent_) {
        lastPercent_ = static_cast<int>(percent);
        line_.Show("progress: " + std::to_string(lastPercent_) + " %");
    }
}

}  // namespace updatedeck
