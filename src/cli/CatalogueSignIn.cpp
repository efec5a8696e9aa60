/*
 * Signs in the owner of a serial number in steps that each use the one before. Discovery gives the
 * URL table, a SOAP query on it finds the owner's user name, and the account login then runs on
 * the session filled with that name and the password. A failed query or login shows its message
 * and ends the sign-in with false.
 */
#include "CatalogueSignIn.h"

#include "CliDiscovery.h"
#include "app/CliTexts.h"
#include "app/Texts.h"
#include "net/AccountApi.h"
#include "net/CurlHttpTransport.h"
#include "net/HttpOptions.h"
#include "net/UrlTable.h"
#include "soap/GsoapServiceClient.h"
#include "soap/SoapFailureReport.h"

namespace updatedeck {

bool SignInForCatalogue(CliRun& run, const std::string& serial, const std::string& password) {
    SessionState& session = run.context.session;
    const std::string& appDir = session.appDir;
    const std::string languageFile = LanguageFile(appDir, MessageLanguage(appDir));
    const LanguageTexts texts(languageFile);
    const std::string title = texts.Get("LoginDlg", "MessageBoxTitle");
    // Set before the first SOAP call, because the failure report below takes its texts from the
    // session.
    session.netFailureTexts = ReadNetFailureTexts(languageFile);
    const UrlTable& table = DiscoverProcessEndpoints(run);
    const UrlLookup urls = [&table](const std::string& key) { return table.Value(key); };
    GsoapServiceClient soap(MakeSoapSettings(run.context.settings, appDir));
    const auto owner = soap.GetUserInfoBySerialNo(UserInfoTarget(urls), {serial});
    if (!owner.outcome.succeeded) {
        SoapFailureReport(owner.outcome, SoapReportVariant::Login, session.netFailureTexts,
                          run.messages, title);
        return false;
    }
    if (owner.value.code != 0 || !owner.value.userName) {
        run.messages.ShowMessage(texts.Get("LoginDlg", "GetUserInfoFailed"), title);
        return false;
    }
    // The session is filled only once the owner is known, and before AccountApi is given it; a
    // refused login does not undo this here.
    session.serialNo = serial;
    session.serialText = serial;
    session.userName = *owner.value.userName;
    session.loginPassword = password;
    CurlHttpTransport transport(HttpOptionsFor(run.context));
    AccountApi account(transport, table, session, run.messages);
    if (account.AccountLogin() != "0") {
        run.messages.ShowMessage(texts.Get("RegisterDlg", "PwdError"), title);
        return false;
    }
    return true;
}

}  // namespace updatedeck
