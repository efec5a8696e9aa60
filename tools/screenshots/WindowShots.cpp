/*
 * Brings a window onto the screen, lets the event loop run for fixed times so that it can paint,
 * and copies its rectangle from the screen into a PNG file.
 */
#include "WindowShots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace updatedeck::shots {

void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // processEvents can return early when nothing is pending, so the elapsed time decides when
        // to stop, not the number of passes.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void ShowSettled(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the window did not show\n");
    }
    Settle(400);
}

bool SaveWindowShot(QWidget* window, const QString& file, QWidget* popup) {
    if (!window->isVisible()) {
        ShowSettled(window);
    }
    Settle(300);
    QRect area = window->frameGeometry();
    if (popup && popup->isVisible()) {
        // The smallest rectangle holding both: a 400x300 window at 0,0 and a 200x150 popup at
        // 50,250 give 400x400.
        area = area.united(popup->frameGeometry());
    }
    QScreen* screen = window->screen();
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool saved = shot.save(file, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

}  // namespace updatedeck::shots
