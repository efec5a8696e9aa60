#pragma once

#include <functional>
#include <string>

class QWidget;

namespace updatedeck {

// Runs a slow phase under the initialising window. The work runs on a worker thread while this
// thread keeps painting but holds back user input, and the window closes when the work has
// signalled the phase. The work must not touch widgets.
void RunCovered(QWidget* owner, const std::string& appDir, const std::function<void()>& work);

}  // namespace updatedeck
