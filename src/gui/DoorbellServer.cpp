/*
 * Listens on a local socket and, when a raise request arrives, hands the window in front to the
 * raise_ callback. Listen opens the socket, TakeCall serves the connections, and each connection
 * is closed after its first data, with no answer sent.
 */
#include "DoorbellServer.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include "app/InstanceDoorbell.h"

namespace updatedeck {

DoorbellServer::DoorbellServer(RaiseWindow raise, QObject* parent)
    : QObject(parent), raise_(std::move(raise)), server_(new QLocalServer(this)) {
    // Only this user may connect; the folder beside the lock is the user's own as well.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &DoorbellServer::TakeCall);
}

DoorbellServer::~DoorbellServer() = default;

bool DoorbellServer::Listen(const std::string& path) {
    const QString name = QString::fromStdString(path);
    // A socket file left behind would make listen() fail on the same name.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

void DoorbellServer::TakeCall() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* call = server_->nextPendingConnection()) {
        connect(call, &QLocalSocket::disconnected, call, &QObject::deleteLater);
        connect(call, &QLocalSocket::readyRead, this, [this, call] {
            const QByteArray request = call->readAll();
            // Trimmed, so the request matches with or without whitespace around it.
            if (request.contains(QByteArray(kRaiseRequest).trimmed())) {
                if (QWidget* window = WindowInFront()) {
                    raise_(window);
                }
            }
            call->disconnectFromServer();
        });
    }
}

QWidget* DoorbellServer::WindowInFront() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    // While another program has the focus there is no active window, so the first visible one is
    // taken.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

void DoorbellServer::BringForward(QWidget* window) {
    // Raising alone does not restore a minimised window.
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
}

}  // namespace updatedeck
