#pragma once

#include <QApplication>
#include <functional>
#include <memory>

#include "app/InstanceLock.h"
#include "app/StartupSequence.h"

class QDialog;

namespace updatedeck {

// The desktop program's side of the start-up sequence: the one-instance lock, the Qt
// application object, the set-up script and the two windows.
class CUpdateDeckApp : public StartupPlatform {
  public:
    CUpdateDeckApp(int& argc, char** argv, std::string lockPath);
    ~CUpdateDeckApp() override;

    StartupEnd Run(AppContext& context, const std::string& appDir);

    // Called with each window just before it runs modally; tests use it to drive the windows.
    std::function<void(QDialog*)> onWindowOpening;

    bool AcquireSingleInstance() override;
    bool InitPlatform() override;
    bool InitNetworking() override;
    void ShowStartupFailure(const std::string& text) override;
    void RunSetupScript(const std::string& scriptPath) override;
    bool RunLoginWindow(AppContext& context) override;
    void RunMainWindow(AppContext& context) override;

  private:
    int& argc_;
    char** argv_;
    InstanceLock lock_;
    std::unique_ptr<QApplication> application_;
    bool networkingReady_ = false;
};

}  // namespace updatedeck
