/*
 * Guards one flag with a mutex: Set raises it and wakes all waiters, and each wait tests it under
 * the same lock, so a Set that came earlier is not missed.
 */
#include "ManualResetEvent.h"

namespace updatedeck {

void ManualResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool ManualResetEvent::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

void ManualResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
}

bool ManualResetEvent::Wait(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Returns the flag itself, so an event already set gives true even when a stop was requested.
    return changed_.wait(lock, stop, [this] { return set_; });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return set_; });
}

}  // namespace updatedeck
