#pragma once

#include <string>

#include "CliCommand.h"

namespace updatedeck {

// The command line as the parser read it: the command to run, or else the exit status to end
// with (0 after --help; 2 after a usage error, whose localised reason has been printed).
struct CliParse {
    const CliCommand* command = nullptr;
    int status = 2;
};

// The whole command tree: the program's own options and every command with its options,
// bound to `options`.
void DefineCommandLine(CLI::App& app, CliOptions& options);

// Parses argv into `options`. Messages come in the language of `appDir`; help goes to standard
// output.
CliParse ParseCommandLine(CLI::App& app, int argc, const char* const argv[],
                          const std::string& appDir);

}  // namespace updatedeck
