/*
 * Takes the program through its start-up gates in a fixed order, and the returned StartupEnd tells
 * where it ended. A failed gate returns at once, so nothing after it runs. The one AppContext is
 * filled between the gates and the windows, which then share it.
 */
#include "StartupSequence.h"

#include "LanguageChoice.h"
#include "ProgramFiles.h"
#include "TextCodec.h"
#include "Texts.h"

namespace updatedeck {

StartupEnd RunStartupSequence(StartupPlatform& platform, AppContext& context,
                              const std::string& appDir) {
    if (!platform.AcquireSingleInstance()) {
        return StartupEnd::SecondInstance;
    }
    if (!platform.InitPlatform()) {
        return StartupEnd::PlatformFailed;
    }
    if (!platform.InitNetworking()) {
        // A text built into the program, because no language has been resolved yet.
        platform.ShowStartupFailure(kSocketInitFailedText);
        return StartupEnd::NetworkingFailed;
    }
    context.session.appDir = appDir;
    context.settings = LoadAppSettings(appDir);
    SetAnsiCodePage(context.settings.text.codePage);
    platform.RunSetupScript(SetupScriptFile(appDir));

    const std::string language = ResolveLanguage(appDir);
    context.session.netFailureTexts = ReadNetFailureTexts(LanguageFile(appDir, language));

    if (!platform.RunLoginWindow(context)) {
        return StartupEnd::LoginClosed;
    }
    platform.RunMainWindow(context);
    return StartupEnd::MainClosed;
}

}  // namespace updatedeck
