/*
 * Passes work between the GUI thread and workers. RunOnObjectThread brings a call to an object's
 * thread, while RunHoldingInput sends work away and keeps an event loop turning, so calls coming
 * back from the worker can still be served.
 */
#include "GuiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <thread>

namespace updatedeck {
namespace {

// Swallows the user's input while it is installed.
class InputDropper : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::ShortcutOverride:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

void RunOnObjectThread(QObject* context, const std::function<void()>& work) {
    // A blocking queued call to the caller's own thread would deadlock.
    if (QThread::currentThread() == context->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
}

void RunHoldingInput(const std::function<void()>& work) {
    QEventLoop loop;
    std::jthread worker([&work, &loop] {
        work();
        // Queued, so that work finishing before exec() starts still ends the loop; a direct quit()
        // at that moment would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    // Excluding user input only postpones it, so the waiting events are delivered here once, into
    // the filter.
    InputDropper dropper;
    QCoreApplication::instance()->installEventFilter(&dropper);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&dropper);
}

}  // namespace updatedeck
