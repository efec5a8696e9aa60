/*
 * Provides the real clock; its time comes from a steady clock, so waits measured with it are
 * unaffected by changes to the wall time.
 */
#include <thread>

#include "Clock.h"

namespace updatedeck {

Clock::TimePoint SystemClock::Now() const {
    return std::chrono::steady_clock::now();
}

void SystemClock::Sleep(Milliseconds duration) {
    if (duration.count() > 0) {
        std::this_thread::sleep_for(duration);
    }
}

SystemClock& SystemClock::Instance() {
    static SystemClock clock;
    return clock;
}

}  // namespace updatedeck
