#pragma once

#include <functional>

class QObject;

namespace updatedeck {

// Runs `work` on the thread of `context` and returns when it has run: directly when called on
// that thread, else through that thread's event loop. Workers reach widgets only this way.
void RunOnObjectThread(QObject* context, const std::function<void()>& work);

// Runs `work` on a worker thread while this (the GUI) thread keeps painting but holds back the
// user's input; input that arrived meanwhile is dropped, so nothing the user did during the
// work acts on the window afterwards. `work` reaches widgets through RunOnObjectThread only.
void RunHoldingInput(const std::function<void()>& work);

}  // namespace updatedeck
