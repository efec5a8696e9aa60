#pragma once

#include <QApplication>
#include <functional>
#include <memory>

#include "app/InstanceLock.h"
#include "session/StartupPlatform.h"

class QDialog;

namespace updatedeck {

// The desktop program's side of the start-up: the one-instance lock, the Qt application object,
// the set-up script and the two windows.
class CUpdateDeckApp : public StartupPlatform {
  public:
    CUpdateDeckApp(int& argc, char** argv, std::string lockPath);
    ~CUpdateDeckApp() override;

    StartupEnd Run(UpdateSession& session);

    // Called with each window just before it runs modally; tests use it to drive the windows.
    std::function<void(QDialog*)> onWindowOpening;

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
    std::unique_ptr<QApplication> application_;
    bool networkingReady_ = false;
};

}  // namespace updatedeck
