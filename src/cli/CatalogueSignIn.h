#pragma once

#include <string>

#include "CliCommand.h"

namespace updatedeck {

// The sign-in of the catalogue command: endpoint discovery, the owner of the serial number,
// then the account login with the password, leaving the account in the session as the login
// window does. False, with the reason shown, when the account is not signed in.
bool SignInForCatalogue(CliRun& run, const std::string& serial, const std::string& password);

}  // namespace updatedeck
