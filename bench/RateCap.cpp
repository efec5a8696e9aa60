#include "RateCap.h"

#include <algorithm>

namespace updatedeck::bench {
namespace {

RateCap::Clock::duration TimeFor(double bytes, double bytesPerSecond) {
    return std::chrono::duration_cast<RateCap::Clock::duration>(
        std::chrono::duration<double>(bytes / bytesPerSecond));
}

}  // namespace

RateCap::RateCap(double bytesPerSecond, std::size_t burstBytes)
    : bytesPerSecond_(bytesPerSecond),
      burst_(TimeFor(static_cast<double>(burstBytes), bytesPerSecond)),
      lineFreeAt_(Clock::now()) {}

RateCap::Clock::time_point RateCap::Take(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // An idle line saves up no more than one burst: a pause is not spent later at any rate.
    const Clock::time_point start = std::max(lineFreeAt_, Clock::now() - burst_);
    lineFreeAt_ = start + TimeFor(static_cast<double>(bytes), bytesPerSecond_);
    return lineFreeAt_;
}

}  // namespace updatedeck::bench
