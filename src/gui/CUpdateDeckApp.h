#pragma once

#include <QApplication>
#include <functional>
#include <memory>

#include "DoorbellServer.h"
#include "app/InstanceLock.h"
#include "session/StartupPlatform.h"

class QDialog;

namespace updatedeck {

// The desktop program's side of the start-up: the one-instance lock and the doorbell beside it
// (a second start raises this copy's window), the Qt application object, the set-up script and
// the two windows.
class CUpdateDeckApp : public StartupPlatform {
  public:
    CUpdateDeckApp(int& argc, char** argv, std::string lockPath);
    ~CUpdateDeckApp() override;

    StartupEnd Run(UpdateSession& session);

    // Called with each window just before it runs modally; tests use it to drive the windows.
    std::function<void(QDialog*)> onWindowOpening;
    // What a second start does to the window in front; tests record it.
    DoorbellServer::RaiseWindow raiseWindow = DoorbellServer::BringForward;

    bool AcquireSingleInstance() override;
    bool InitPlatform() override;
    bool InitNetworking() override;
    void ShowStartupFailure(const std::string& text) override;
    void RunSetupScript(const std::string& scriptPath) override;
    bool RunLoginWindow(UpdateSession& session) override;
    void RunMainWindow(UpdateSession& session) override;

  private:
    int& argc_;
    char** argv_;
    InstanceLock lock_;
    std::string doorbellPath_;
    std::unique_ptr<QApplication> application_;
    // Declared after the application: it goes first.
    std::unique_ptr<DoorbellServer> doorbell_;
    bool networkingReady_ = false;
};

}  // namespace updatedeck
