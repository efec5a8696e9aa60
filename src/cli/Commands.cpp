#include "CliCommand.h"
#include "LanguagesCommand.h"

namespace updatedeck {

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"languages", "languages            list the language files; * marks the stored choice",
         RunLanguagesCommand},
    };
    return commands;
}

}  // namespace updatedeck
