#pragma once

#include <memory>

#include "ManualResetEvent.h"

namespace updatedeck {

// The signal of the current "cover" phase: the initialising window of a phase stays up until
// the phase's work signals it. Each phase gets a fresh, unsignalled event, so a window waits for
// its own phase only, and a phase that ends before its window is shown still closes it.
class InitDoneEvent {
  public:
    static std::shared_ptr<ManualResetEvent> BeginPhase();
    static std::shared_ptr<ManualResetEvent> Current();
    static void Signal();
};

}  // namespace updatedeck
