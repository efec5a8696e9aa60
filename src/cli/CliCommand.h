#pragma once

#include <vector>

#include "CliMessageSink.h"
#include "CliOptions.h"
#include "app/AppContext.h"
#include "session/UpdateSession.h"

namespace CLI {
class App;
}

namespace updatedeck {

struct CliRun {
    UpdateSession& session;
    AppContext& context;  // the session's
    CliMessageSink& messages;
    const CliOptions& options;
};

// One subcommand of updatedeck-cli. `define` declares its options on the parser's subcommand,
// bound to `options`; `run` returns the exit status: 0 on success.
struct CliCommand {
    const char* name;
    const char* summary;  // one line for the command list
    void (*define)(CLI::App& command, CliOptions& options);
    int (*run)(CliRun& run);
};

const std::vector<CliCommand>& CliCommands();

}  // namespace updatedeck
