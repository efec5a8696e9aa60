#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CardList.h"
#include "LoginPresence.h"
#include "LoginWorker.h"
#include "SignInUi.h"
#include "app/AppContext.h"
#include "app/MessageSink.h"
#include "device/ScannerConnection.h"

namespace updatedeck {

class DriveList;
class LanguageTexts;
class UrlTable;

// What a sign-in may be given instead of the real things; tests fill them.
struct SignInParts {
    const DriveList* drives = nullptr;  // default: the removable drives of the settings' roots
    ScannerConnectionParts scanner;     // the presence check's link to the scanner
};

// The sign-in as the login window runs it, set up once for both front-ends: the presence check
// (the scanner's identity over a quiet link of its own, or else the cards in the removable
// drives), Check (the serial box's rules and the card's stored password) and the login worker
// over the services of the URL table. The front-end brings only the person: it applies the
// presence effects to its controls, shows Check's messages and answers the worker's questions
// through its SignInUi. The checks and the sign-in block; a window runs them off its thread.
class SignInFlow {
  public:
    // Forgets the password and the card of an earlier sign-in, as the login window does when
    // it opens.
    explicit SignInFlow(AppContext& context, SignInParts parts = {});
    ~SignInFlow();
    SignInFlow(const SignInFlow&) = delete;
    SignInFlow& operator=(const SignInFlow&) = delete;

    // The first presence check, and one for every device change after it.
    PresenceEffects FirstCheck() { return presence_.FirstCheck(); }
    PresenceEffects DeviceChanged() { return presence_.DeviceChanged(); }
    // Puts a check's scanner fields into the session, on the session's thread once the check
    // has returned.
    void Apply(const PresenceEffects& effects) { presence_.Apply(effects); }
    const CardList& Cards() const { return cards_; }
    // Where the presence check last found the scanner; empty when it found none.
    std::string ScannerPort() const { return scanner_.Link().PortName(); }

    // Check up to the worker (PrepareCheck): the serial number to sign in, or nothing after
    // `messages` showed what is wrong with the box's text.
    std::optional<std::string> Check(const std::string& boxText, const std::string& languageName,
                                     const LanguageTexts& texts, MessageSink& messages);
    // The login worker for Check's serial number, over the services of `urls`.
    LoginResult SignIn(const UrlTable& urls, const std::string& serial, const LanguageTexts& texts,
                       SignInUi& ui);

  private:
    AppContext& context_;
    std::unique_ptr<DriveList> ownDrives_;
    CardList cards_;
    ScannerConnection scanner_;
    LoginPresence presence_;
};

}  // namespace updatedeck
