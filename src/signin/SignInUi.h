#pragma once

#include "app/MessageSink.h"

namespace updatedeck {

class AccountApi;

// What the sign-in asks of a person. The desktop program answers with its windows, the
// command line with the terminal and its options, tests with a recording.
class SignInUi : public MessageSink {
  public:
    // The password prompt, modal. True when confirmed: it has then set the session's
    // `loginPassword`. False when cancelled, with `loginPassword` untouched.
    virtual bool AskPassword() = 0;
    // The account creation window, modal, for the session's `serialNo`, creating the account
    // at `accounts`. True when it ended with OK, an account having been created and signed in.
    virtual bool RunAccountCreation(AccountApi& accounts) = 0;
    // The sign-in succeeded: the login window ends with OK and the main window follows.
    virtual void FinishLogin() = 0;
};

}  // namespace updatedeck
