#pragma once

#include "device/Clock.h"

namespace updatedeck::testing {

// A clock that moves only when told to, or when something sleeps or waits on it: a time-out of
// fifteen seconds passes at once and is measured exactly.
class FakeClock : public Clock {
  public:
    TimePoint Now() const override { return now_; }
    void Sleep(Milliseconds duration) override { now_ += duration; }
    void AdvanceTo(TimePoint when) {
        if (when > now_) {
            now_ = when;
        }
    }
    Milliseconds Elapsed() const {
        return std::chrono::duration_cast<Milliseconds>(now_ - TimePoint{});
    }

  private:
    TimePoint now_{};
};

}  // namespace updatedeck::testing
