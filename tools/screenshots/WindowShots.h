#pragma once

#include <QString>
#include <QWidget>

namespace updatedeck::shots {

// Waits until `window` is on the screen and has painted, then saves what the screen shows of it
// (and of `popup`, a drop-down part that is a window of its own) to `file`.
bool SaveWindowShot(QWidget* window, const QString& file, QWidget* popup = nullptr);

// Lets the event loop run for `ms` milliseconds.
void Settle(int ms);

}  // namespace updatedeck::shots
