/*
 * Shares one current event between threads: BeginPhase swaps in a fresh one under the mutex, and
 * Signal sets whichever is current.
 */
#include "InitDoneEvent.h"

#include <mutex>

namespace updatedeck {
namespace {

std::mutex phaseMutex;
// Starts non-null, so Signal works before the first BeginPhase.
std::shared_ptr<ManualResetEvent> currentPhase = std::make_shared<ManualResetEvent>();

}  // namespace

std::shared_ptr<ManualResetEvent> InitDoneEvent::BeginPhase() {
    auto phase = std::make_shared<ManualResetEvent>();
    std::lock_guard lock(phaseMutex);
    currentPhase = phase;
    return phase;
}

std::shared_ptr<ManualResetEvent> InitDoneEvent::Current() {
    std::lock_guard lock(phaseMutex);
    return currentPhase;
}

void InitDoneEvent::Signal() {
    Current()->Set();
}

}  // namespace updatedeck
