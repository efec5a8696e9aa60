#pragma once

#include <optional>
#include <string>

#include "CliCommand.h"

namespace updatedeck {

// What a command that signs in takes from its options.
struct CliSignInOptions {
    std::string serialText;  // as the serial box would hold it; empty: the scanner's serial
    std::optional<std::string> password;
    std::optional<std::string> email;
};

// The login window from the terminal: endpoint discovery, the first presence check (the
// scanner's identity, or else the card scan), Check and the login worker on the same code as
// the window. Leaves the session signed in on success. Gives the exit status: 0 signed in,
// 1 not signed in (the window's messages have been printed), 2 nothing to sign in (no
// serial given and no scanner on the cable).
int CliSignIn(CliRun& run, const CliSignInOptions& options);

// Reads --serial, --password and --email from `args` (any order). False after printing the
// reason when an option is unknown or lacks its value.
bool ParseSignInOptions(const CliRun& run, CliSignInOptions& options);

// For commands with options of their own: takes the sign-in options out of `run.args` and
// leaves the rest there, in order. False after printing the reason when one lacks its value.
bool TakeSignInOptions(CliRun& run, CliSignInOptions& options);

}  // namespace updatedeck
