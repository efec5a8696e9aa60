#pragma once

#include <functional>

class QWidget;

namespace updatedeck {

class LanguageTexts;

// Runs a slow phase under the initialising window. The work runs on a worker thread while this
// thread keeps painting but holds back user input, and the window closes when the work has
// ended. The work must not touch widgets. The window speaks `texts`, the session's.
void RunCovered(QWidget* owner, const LanguageTexts& texts, const std::function<void()>& work);

}  // namespace updatedeck
