#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace updatedeck {

// A signal that stays set until reset: every waiter that comes after Set() returns at once.
class ManualResetEvent {
  public:
    void Set();
    void Reset();
    bool IsSet() const;
    void Wait();
    // Returns false when the stop was requested before the event was set.
    bool Wait(std::stop_token stop);
    bool WaitFor(std::chrono::milliseconds timeout);

  private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    bool set_ = false;
};

}  // namespace updatedeck
