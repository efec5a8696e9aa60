/*
 * Builds what a login run needs, from the HTTP transport up to the worker, and runs the worker on
 * the calling thread. The services are locals, so they last until Run() has returned.
 */
#include "CDloginDlg.h"
#include "GuiSignInUi.h"
#include "net/AccountApi.h"
#include "net/CurlHttpTransport.h"
#include "net/HttpOptions.h"
#include "net/UrlTable.h"
#include "signin/LoginWorker.h"
#include "soap/GsoapServiceClient.h"

namespace updatedeck {

void RunLoginWorker(AppContext& context, const std::string& serial, const LanguageTexts& texts,
                    GuiSignInUi& ui) {
    const UrlTable& urls = ProcessUrlTable();
    CurlHttpTransport transport(HttpOptionsFor(context));
    AccountApi accounts(transport, urls, context.session, ui);
    // The account service takes ui in its constructor, so ui can be given the service only
    // afterwards, here before the worker starts.
    ui.SetAccountApi(accounts);
    GsoapServiceClient soap(MakeSoapSettings(context.settings, context.session.appDir));
    const SoapTarget target =
        UserInfoTarget([&urls](const std::string& key) { return urls.Value(key); });
    LoginWorker worker(context.session, {soap, target, accounts}, texts,
                       context.settings.account.operatorEmail, ui);
    worker.Run(serial);
}

}  // namespace updatedeck
