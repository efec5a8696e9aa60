#pragma once

#include <cstdio>

namespace CLI {
class App;
}

namespace updatedeck {

// Writes a bash completion script for the command tree `app` declares: its commands, each
// command's options, folders after an option whose value is a DIR or a MOUNTPOINT.
void WriteBashCompletion(const CLI::App& app, std::FILE* out);

}  // namespace updatedeck
