#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "CliOptions.h"

namespace updatedeck {

// The password a command knows before it signs in, or why it could not be had.
struct KnownPassword {
    std::optional<std::string> password;  // nothing: no password option was given
    std::string unreadableFile;           // set when --password-file could not be read
    // --password-file names a file its group or other users may read: still used, but the user
    // is told, as other tools keeping secrets in files do.
    bool fileOpenToOthers = false;
};

// --password as given, or the first line of standard input (--password-stdin) or of the file
// (--password-file) without its line end. An empty input or file gives an empty password.
KnownPassword ReadKnownPassword(const CliSignInOptions& options, std::FILE* standardInput = stdin);

// The first line of `in` without the CR and LF that end it; nothing on a read error.
std::optional<std::string> ReadFirstLine(std::FILE* in);

}  // namespace updatedeck
