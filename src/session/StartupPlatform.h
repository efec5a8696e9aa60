#pragma once

#include <string>

namespace updatedeck {

class UpdateSession;

// What the start-up needs from the platform and the windows; the desktop program supplies the
// real things, tests record the calls.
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
    virtual bool RunLoginWindow(UpdateSession& session) = 0;
    virtual void RunMainWindow(UpdateSession& session) = 0;
};

enum class StartupEnd { SecondInstance, PlatformFailed, NetworkingFailed, LoginClosed, MainClosed };

// The start-up texts that are part of the program rather than of a language file.
inline constexpr const char* kSocketInitFailedText = "Windows 套接字初始化失败。";

}  // namespace updatedeck
