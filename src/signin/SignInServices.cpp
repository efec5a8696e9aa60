/*
 * Builds the HTTP and SOAP services for one sign-in and runs the login worker over them. The
 * services live only as long as the RunSignIn call.
 */
#include "SignInServices.h"

#include "net/HttpOptions.h"
#include "net/UrlTable.h"
#include "soap/SoapSettings.h"

namespace updatedeck {

// accounts_ is given transport_, so transport_ must stay declared before it.
SignInServices::SignInServices(AppContext& context, const UrlTable& urls, MessageSink& messages)
    : transport_(HttpOptionsFor(context)),
      accounts_(transport_, urls, context.session, messages),
      soap_(MakeSoapSettings(context.settings, context.session.appDir)),
      userService_(UserInfoTarget([&urls](const std::string& key) { return urls.Value(key); })) {
    accounts_.AllowPlainHttp(context.settings.network.allowPlainHttp);
}

LoginResult RunSignIn(AppContext& context, const UrlTable& urls, const std::string& serial,
                      const LanguageTexts& texts, SignInUi& ui) {
    SignInServices services(context, urls, ui);
    // The worker holds references into `services`, which therefore has to be created first and
    // outlive it.
    LoginWorker worker(context.session, services.ForWorker(), texts,
                       context.settings.account.operatorEmail, ui);
    return worker.Run(serial);
}

}  // namespace updatedeck
