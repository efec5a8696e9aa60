#pragma once

#include <QString>
#include <QWidget>

namespace updatedeck::shots {

// Shows `window` unless it shows already (activating it again would close an open drop-down),
// then saves what the screen shows of it
// (and of `popup`, a drop-down part that is a window of its own) to `file`.
bool SaveWindowShot(QWidget* window, const QString& file, QWidget* popup = nullptr);

// Shows `window` and waits until it is on the screen and has painted.
void ShowSettled(QWidget* window);

// Lets the event loop run for `ms` milliseconds.
void Settle(int ms);

}  // namespace updatedeck::shots
