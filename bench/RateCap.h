#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>

namespace updatedeck::bench {

// A token bucket: the bytes a line lets through per second, with a burst of `burstBytes` it
// lets pass at once after a pause. One cap may be shared by several relays and connections, as
// the one line of a workshop is: then they split the rate between them.
class RateCap {
  public:
    using Clock = std::chrono::steady_clock;

    RateCap(double bytesPerSecond, std::size_t burstBytes);

    // When `bytes` more have passed the line, counted from the bytes taken before; the caller
    // holds them back until then. Thread-safe.
    Clock::time_point Take(std::size_t bytes);

  private:
    double bytesPerSecond_;
    Clock::duration burst_;
    std::mutex mutex_;
    Clock::time_point lineFreeAt_;
};

}  // namespace updatedeck::bench
