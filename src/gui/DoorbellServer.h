#pragma once

#include <QObject>
#include <functional>
#include <string>

class QLocalServer;
class QWidget;

namespace updatedeck {

// The running copy's end of the doorbell (app/InstanceDoorbell.h): each raise request brings the
// window the user works in to the front.
class DoorbellServer : public QObject {
    Q_OBJECT
  public:
    // Whom a request raises; the real one brings `window` forward on the desktop.
    using RaiseWindow = std::function<void(QWidget* window)>;

    explicit DoorbellServer(RaiseWindow raise = BringForward, QObject* parent = nullptr);
    ~DoorbellServer() override;

    // Only the holder of the one-instance lock calls this: a socket left by a copy that crashed
    // is no one's, and goes. False where it cannot listen; the program then runs without.
    bool Listen(const std::string& path);

    static void BringForward(QWidget* window);
    // The window in front: a modal one (a message box over the main window) before the rest.
    static QWidget* WindowInFront();

  private:
    void TakeCall();

    RaiseWindow raise_;
    QLocalServer* server_;
};

}  // namespace updatedeck
