#pragma once

#include <functional>

class QObject;
class QWidget;

namespace updatedeck {

// Runs blocking network or device work for a window on a worker thread, while this (the GUI)
// thread keeps painting and handling queued calls but the window takes no input: clicks, keys
// and its close box are dropped, not held back, and the wait cursor shows over it. Windows the work
// opens meanwhile (message boxes, prompts) take input as usual. Returns when the work has returned.
void RunWithoutInput(QWidget* window, const std::function<void()>& work);

// Runs `call` on the thread of `context` and waits for it: directly when that is this thread,
// else as a blocking queued call. What a worker uses to reach the windows.
void RunOnThreadOf(QObject* context, const std::function<void()>& call);

}  // namespace updatedeck
