#pragma once

#include <optional>
#include <string>

#include "CliCommand.h"

namespace updatedeck {

// The login window from the terminal: endpoint discovery, the first presence check (the
// scanner's identity, or else the card scan), Check and the login worker on the same code as
// the window. Leaves the session signed in on success. Gives the exit status: 0 signed in,
// 1 not signed in (the window's messages have been printed), 2 nothing to sign in (no
// serial given and no scanner on the cable).
int CliSignIn(CliRun& run, const CliSignInOptions& options);

}  // namespace updatedeck
