#include "CliSignIn.h"

#include <cstdio>

#include "CliDiscovery.h"
#include "TerminalSignInUi.h"
#include "app/CliTexts.h"
#include "device/CCom.h"
#include "device/CComComm.h"
#include "device/DeviceLink.h"
#include "device/DevicePortFinder.h"
#include "device/DeviceTexts.h"
#include "device/ResetScript.h"
#include "net/AccountApi.h"
#include "net/CurlHttpTransport.h"
#include "net/HttpOptions.h"
#include "net/UrlTable.h"
#include "signin/CheckSerial.h"
#include "signin/LoginPresence.h"
#include "signin/LoginWorker.h"
#include "soap/GsoapServiceClient.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {
namespace {

constexpr int kSignedIn = 0;
constexpr int kNotSignedIn = 1;
constexpr int kUsageError = 2;

// The first presence check of the login window, over the login window's own link. False when
// it leaves Check disabled (a scanner that does not give its identity).
bool CheckPresence(CliRun& run, CardList& cards, const LanguageTexts& texts) {
    const AppSettings::Device& roots = run.context.settings.device;
    CCom port;
    CComComm comm(port, SystemClock::Instance(), ResetScriptRunner(run.context.session.appDir));
    DeviceLink link(comm, SystemClock::Instance(), nullptr);
    const SystemDriveList drives(roots);
    LoginPresence presence(run.context.session, cards, drives, comm, link,
                           [&roots] { return FindDevicePort(roots.sysRoot, roots.devRoot); });
    const PresenceEffects effects = presence.FirstCheck();
    presence.Apply(effects);
    if (effects.portMessage) {
        run.messages.ShowMessage(DeviceTexts::From(texts).PortMessage(),
                                 texts.Get("LoginDlg", "MessageBoxTitle"));
    }
    return effects.checkEnabled.value_or(true);
}

// The serial box's text: the one given, else the scanner's as the window fills it in. A text
// given while a scanner is connected stands for one the user typed over it.
std::optional<std::string> SerialBoxText(CliRun& run, const CliSignInOptions& options) {
    SessionState& session = run.context.session;
    if (options.serialText.empty()) {
        if (!session.deviceConnected) {
            return std::nullopt;
        }
        return session.deviceSerialNo;
    }
    if (session.deviceConnected && options.serialText != session.deviceSerialNo) {
        session.devicePassword.clear();
    }
    return options.serialText;
}

}  // namespace

int CliSignIn(CliRun& run, const CliSignInOptions& options) {
    SessionState& session = run.context.session;
    const std::string& appDir = session.appDir;
    const std::string language = MessageLanguage(appDir);
    const LanguageTexts texts(LanguageFile(appDir, language));
    session.netFailureTexts = ReadNetFailureTexts(LanguageFile(appDir, language));
    session.loginPassword.clear();
    session.cardDrive.clear();

    const UrlTable& urls = DiscoverProcessEndpoints(run);
    CardList cards;
    if (!CheckPresence(run, cards, texts)) {
        return kNotSignedIn;
    }
    const auto boxText = SerialBoxText(run, options);
    if (!boxText) {
        std::fprintf(stderr, "%s\n", CliText(appDir, "MissingOption", "--serial").c_str());
        return kUsageError;
    }
    const auto serial = PrepareCheck(*boxText, language, session, cards, texts, run.messages);
    if (!serial) {
        return kNotSignedIn;
    }
    TerminalSignInUi ui(session, appDir, {options.password, options.email}, run.messages);
    CurlHttpTransport transport(HttpOptionsFor(run.context));
    AccountApi accounts(transport, urls, session, ui);
    ui.SetAccountApi(accounts);
    GsoapServiceClient soap(MakeSoapSettings(run.context.settings, appDir));
    const SoapTarget target =
        UserInfoTarget([&urls](const std::string& key) { return urls.Value(key); });
    LoginWorker worker(session, {soap, target, accounts}, texts,
                       run.context.settings.account.operatorEmail, ui);
    return worker.Run(*serial) == LoginResult::Finished ? kSignedIn : kNotSignedIn;
}

}  // namespace updatedeck
