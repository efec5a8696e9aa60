#pragma once

#include <chrono>

namespace updatedeck {

using Milliseconds = std::chrono::milliseconds;

// Time as the device link sees it. The link measures answer time-outs and the silence after the
// last byte, and pauses between repeated requests; tests replace the clock so that a time-out of
// fifteen seconds passes at once.
class Clock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual void Sleep(Milliseconds duration) = 0;
};

// The monotonic clock of the system.
class SystemClock : public Clock {
  public:
    TimePoint Now() const override;
    void Sleep(Milliseconds duration) override;
    static SystemClock& Instance();
};

}  // namespace updatedeck
