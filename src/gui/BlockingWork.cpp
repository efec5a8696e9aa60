#include "BlockingWork.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <thread>

namespace updatedeck {
namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
        // Text from an input method or dropped onto a field edits it as typing would; a field's
        // handler may write what the worker reads meanwhile.
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// Drops user input aimed at one window and its controls.
class InputDrop : public QObject {
  public:
    explicit InputDrop(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~InputDrop() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(target);
        return widget && window_ && widget->window() == window_ && IsUserInput(event->type());
    }

  private:
    QPointer<QWidget> window_;
};

// The wait cursor over a window for as long as it takes no input; the window's own cursor
// comes back afterwards.
class BusyCursor {
  public:
    explicit BusyCursor(QWidget* window)
        : window_(window),
          hadCursor_(window->testAttribute(Qt::WA_SetCursor)),
          cursor_(window->cursor()) {
        window->setCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (!window_) {
            return;
        }
        if (hadCursor_) {
            window_->setCursor(cursor_);
        } else {
            window_->unsetCursor();
        }
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    QPointer<QWidget> window_;
    bool hadCursor_;
    QCursor cursor_;
};

}  // namespace

void RunWithoutInput(QWidget* window, const std::function<void()>& work) {
    const InputDrop drop(window);
    const BusyCursor busy(window);
    QEventLoop loop;
    std::jthread worker([&work, &loop] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
}

void RunOnThreadOf(QObject* context, const std::function<void()>& call) {
    if (QThread::currentThread() == context->thread()) {
        call();
    } else {
        QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
    }
}

}  // namespace updatedeck
