#pragma once

#include <string>

#include "app/MessageSink.h"
#include "app/SessionState.h"

namespace updatedeck {

class AccountApi;
class LanguageTexts;

// The messages of a creation that gets nowhere: every candidate name taken (`text`), or an
// account service that is not reached over https (`needsTls`).
struct CreationFailure {
    std::string text;
    std::string title;
    std::string needsTls;
};

// Tries the candidate names of `serial` in order until the service takes one. A taken name
// goes on to the next; any other refusal stops at once (AccountCreate shows its own message,
// if any; a URL that is not https shows `failure.needsTls`). When all 703 are taken, shows
// `failure.text`. True when an account was created.
bool CreateWithCandidates(AccountApi& accounts, const std::string& serial,
                          const std::string& password, const std::string& email,
                          MessageSink& messages, const CreationFailure& failure);

// The account made without a window for a scanner on the cable: the session's serial number
// and device password, the operator's e-mail address. `texts` are the login window's.
bool AutoCreateAccount(AccountApi& accounts, const SessionState& session,
                       const std::string& operatorEmail, const LanguageTexts& texts,
                       MessageSink& messages);

// The fields of the account creation window, and the one that takes the focus after a message.
struct RegistrationForm {
    std::string email;
    std::string confirmEmail;
    std::string password;
};
enum class RegistrationField { None, Email, ConfirmEmail, Password };

struct RegistrationCheck {
    bool ok = false;
    RegistrationField focus = RegistrationField::None;
};

// Submit's checks before anything is sent: both e-mail fields filled and equal (letter case
// counts), a password given. Sets the session's `loginPassword` from the form once the e-mail
// fields pass. Shows the window's message for the first problem. `texts` are the window's.
RegistrationCheck CheckRegistrationForm(const RegistrationForm& form, SessionState& session,
                                        const LanguageTexts& texts, MessageSink& messages);

// Submit's sending step: an account for the session's serial number with its login password.
bool CreateRegisteredAccount(AccountApi& accounts, const RegistrationForm& form,
                             const SessionState& session, const LanguageTexts& texts,
                             MessageSink& messages);

// OK of the password prompt: the typed text becomes `loginPassword`, also when empty; an empty
// one shows the prompt's message and keeps the prompt open (false).
bool AcceptPromptPassword(const std::string& typed, SessionState& session,
                          const LanguageTexts& texts, MessageSink& messages);

}  // namespace updatedeck
