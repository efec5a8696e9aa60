#include "UpdateSession.h"

#include "app/LanguageChoice.h"
#include "app/NetFailureTexts.h"
#include "app/TextCodec.h"

namespace updatedeck {

UpdateSession::UpdateSession(const std::string& appDir) {
    context_.session.appDir = appDir;
    SetLanguage(ResolveLanguage(appDir));
}

UpdateSession::~UpdateSession() = default;

void UpdateSession::SetLanguage(const std::string& name) {
    language_ = name;
    texts_ = LanguageTexts(LanguageFile(appDir(), language_));
}

void UpdateSession::LoadSettings() {
    context_.settings = LoadAppSettings(appDir());
    SetAnsiCodePage(context_.settings.text.codePage);
}

ScannerConnection& UpdateSession::ConnectScanner(const DeviceUi* ui, ScannerConnectionParts parts) {
    scanner_.reset();  // the earlier one lets go of its port first
    scanner_ = std::make_unique<ScannerConnection>(appDir(), context_.settings.device, ui,
                                                   std::move(parts));
    return *scanner_;
}

void UpdateSession::ReleaseScanner(const ScannerConnection& connection) {
    if (scanner_.get() == &connection) {
        scanner_.reset();
    }
}

StartupEnd UpdateSession::Start(StartupPlatform& platform) {
    if (!platform.AcquireSingleInstance()) {
        return StartupEnd::SecondInstance;
    }
    if (!platform.InitPlatform()) {
        return StartupEnd::PlatformFailed;
    }
    if (!platform.InitNetworking()) {
        platform.ShowStartupFailure(kSocketInitFailedText);
        return StartupEnd::NetworkingFailed;
    }
    LoadSettings();
    platform.RunSetupScript(SetupScriptFile(appDir()));
    context_.session.netFailureTexts = ReadNetFailureTexts(LanguageFile(appDir(), language_));

    if (!platform.RunLoginWindow(*this)) {
        return StartupEnd::LoginClosed;
    }
    platform.RunMainWindow(*this);
    return StartupEnd::MainClosed;
}

}  // namespace updatedeck
