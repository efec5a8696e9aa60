#pragma once

#include <optional>
#include <string>

#include "CliCommand.h"

namespace updatedeck {

// The login window from the terminal, on the window's own SignInFlow: endpoint discovery, the
// first presence check (the scanner's identity, or else the card scan), Check and the login
// worker. Leaves the session signed in on success. Gives the exit status: 0 signed in, 1 not
// signed in (the window's messages have been printed; an empty --serial is an empty serial
// box), 2 nothing to sign in (no --serial and no scanner on the cable) or a password file
// that cannot be read.
int CliSignIn(CliRun& run, const CliSignInOptions& options);

}  // namespace updatedeck
