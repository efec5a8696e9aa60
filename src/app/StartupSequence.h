#pragma once

#include <string>

#include "AppContext.h"

namespace updatedeck {

// What the start-up sequence needs from the platform and the windows; the desktop program
// supplies the real things, tests record the calls.
class StartupPlatform {
  public:
    virtual ~StartupPlatform() = default;
    virtual bool AcquireSingleInstance() = 0;
    // The toolkit's application object.
    virtual bool InitPlatform() = 0;
    virtual bool InitNetworking() = 0;
    virtual void ShowStartupFailure(const std::string& text) = 0;
    virtual void RunSetupScript(const std::string& scriptPath) = 0;
    // Runs the login window modally; true when it ended with OK.
    virtual bool RunLoginWindow(AppContext& context) = 0;
    virtual void RunMainWindow(AppContext& context) = 0;
};

enum class StartupEnd { SecondInstance, PlatformFailed, NetworkingFailed, LoginClosed, MainClosed };

// The start-up texts that are part of the program rather than of a language file.
inline constexpr const char* kSocketInitFailedText = "Windows 套接字初始化失败。";

// Runs the program from start to end: one instance, the settings and the narrow encoding, the
// set-up script, the network failure texts of the stored language, then the login window and,
// when it ends with OK, the main window.
StartupEnd RunStartupSequence(StartupPlatform& platform, AppContext& context,
                              const std::string& appDir);

}  // namespace updatedeck
