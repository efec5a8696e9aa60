#pragma once

#include <string>

#include "LoginWorker.h"
#include "SignInUi.h"
#include "app/AppContext.h"
#include "net/AccountApi.h"
#include "net/CurlHttpTransport.h"
#include "soap/GsoapServiceClient.h"
#include "soap/SoapEndpoints.h"

namespace updatedeck {

class UrlTable;

// The services a sign-in reaches, set up the one way both front-ends use: HTTP with the
// settings' options, the account service of `urls`, the SOAP client with the settings' TLS and
// the user service of `urls`. The account service's messages go to `messages` (the sign-in's
// SignInUi).
class SignInServices {
  public:
    SignInServices(AppContext& context, const UrlTable& urls, MessageSink& messages);
    SignInServices(const SignInServices&) = delete;
    SignInServices& operator=(const SignInServices&) = delete;

    LoginServices ForWorker() { return {soap_, userService_, accounts_}; }

  private:
    CurlHttpTransport transport_;
    AccountApi accounts_;
    GsoapServiceClient soap_;
    SoapTarget userService_;
};

// Check's serial number signed in over the services of `urls` with the login window's `texts`,
// the person being `ui`: the login worker as both front-ends run it.
LoginResult RunSignIn(AppContext& context, const UrlTable& urls, const std::string& serial,
                      const LanguageTexts& texts, SignInUi& ui);

}  // namespace updatedeck
