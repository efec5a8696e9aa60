#include "CliSignIn.h"

#include <cstdio>

#include "CliDiscovery.h"
#include "CliPassword.h"
#include "TerminalSignInUi.h"
#include "app/CliTexts.h"
#include "device/DeviceTexts.h"
#include "net/UrlTable.h"
#include "signin/SignInFlow.h"

namespace updatedeck {
namespace {

constexpr int kSignedIn = 0;
constexpr int kNotSignedIn = 1;
constexpr int kUsageError = 2;

// The first presence check of the login window. False when it leaves Check disabled (a scanner
// that does not give its identity).
bool CheckPresence(CliRun& run, SignInFlow& flow, const LanguageTexts& texts) {
    const PresenceEffects effects = flow.FirstCheck();
    flow.Apply(effects);
    if (effects.portMessage) {
        run.messages.ShowMessage(DeviceTexts::From(texts).PortMessage(),
                                 texts.Get("LoginDlg", "MessageBoxTitle"));
    }
    return effects.checkEnabled.value_or(true);
}

// The serial box's text: the one given (empty text an emptied box), else the scanner's as the
// window fills it in. A text given while a scanner is connected stands for one the user typed
// over it.
std::optional<std::string> SerialBoxText(CliRun& run, const CliSignInOptions& options) {
    SessionState& session = run.context.session;
    if (!options.serialGiven) {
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
    // Read before anything goes out: a password file that cannot be read is the command line's
    // fault, and standard input is then still the script's.
    const KnownPassword known = ReadKnownPassword(options);
    if (!known.unreadableFile.empty()) {
        run.messages.ShowMessage(CliText(appDir, "PasswordFileUnreadable", known.unreadableFile),
                                 "");
        return kUsageError;
    }
    if (known.fileOpenToOthers) {
        std::fprintf(stderr, "%s\n",
                     CliText(appDir, "PasswordFileOpen", *options.passwordFile).c_str());
    }
    const std::string& language = run.session.language();
    const LanguageTexts& texts = run.session.texts();
    session.netFailureTexts = ReadNetFailureTexts(LanguageFile(appDir, language));

    SignInFlow flow(run.context);
    const UrlTable& urls = DiscoverProcessEndpoints(run);
    if (!CheckPresence(run, flow, texts)) {
        return kNotSignedIn;
    }
    const auto boxText = SerialBoxText(run, options);
    if (!boxText) {
        run.messages.ShowMessage(CliText(appDir, "MissingOption", "--serial"), "");
        return kUsageError;
    }
    const auto serial = flow.Check(*boxText, language, texts, run.messages);
    if (!serial) {
        return kNotSignedIn;
    }
    // A password known beforehand takes the place of a card's stored one: the first account
    // request already carries it, and the service sees no refused attempt.
    if (known.password && !known.password->empty()) {
        session.loginPassword = *known.password;
    }
    TerminalSignInUi ui(session, texts, {known.password, options.email}, run.messages);
    return flow.SignIn(urls, *serial, texts, ui) == LoginResult::Finished ? kSignedIn
                                                                          : kNotSignedIn;
}

}  // namespace updatedeck
