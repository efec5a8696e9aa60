/*
 * Wires the presence check, the serial check and the sign-in to one shared context. The
 * constructor builds the parts in dependency order, and Check and SignIn pass the session and card
 * list on to the functions that do the work.
 */
#include "SignInFlow.h"

#include "CheckSerial.h"
#include "SignInServices.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {

// presence_ keeps references to the card list, the drives and the scanner, so it must stay the
// last member. A drive list passed in `parts` must outlive this object.
SignInFlow::SignInFlow(AppContext& context, SignInParts parts)
    : context_(context),
      ownDrives_(parts.drives ? nullptr
                              : std::make_unique<SystemDriveList>(context.settings.device)),
      scanner_(context.session.appDir, context.settings.device, nullptr, std::move(parts.scanner)),
      presence_(context.session, cards_, parts.drives ? *parts.drives : *ownDrives_,
                scanner_.Comm(), scanner_.Link(), scanner_.PortFinder()) {
    context_.session.loginPassword.clear();
    context_.session.cardDrive.clear();
}

// Defined here because the header only forward-declares DriveList, and deleting ownDrives_ needs
// the complete type.
SignInFlow::~SignInFlow() = default;

std::optional<std::string> SignInFlow::Check(const std::string& boxText,
                                             const std::string& languageName,
                                             const LanguageTexts& texts, MessageSink& messages) {
    return PrepareCheck(boxText, languageName, context_.session, cards_, texts, messages);
}

LoginResult SignInFlow::SignIn(const UrlTable& urls, const std::string& serial,
                               const LanguageTexts& texts, SignInUi& ui) {
    return RunSignIn(context_, urls, serial, texts, ui);
}

}  // namespace updatedeck
