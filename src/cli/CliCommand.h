#pragma once

#include <string>
#include <vector>

#include "CliMessageSink.h"
#include "app/AppContext.h"

namespace updatedeck {

struct CliRun {
    AppContext& context;
    CliMessageSink& messages;
    std::vector<std::string> args;  // after the command word
};

// One subcommand of updatedeck-cli. `run` returns the exit status: 0 on success.
struct CliCommand {
    const char* name;
    const char* usage;
    int (*run)(CliRun& run);
};

const std::vector<CliCommand>& CliCommands();

}  // namespace updatedeck
