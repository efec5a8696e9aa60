#include "CliCommand.h"
#include "DrivesCommand.h"
#include "LanguagesCommand.h"

namespace updatedeck {

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"drives",
         "drives               list the removable drives and the serial number on each card",
         RunDrivesCommand},
        {"languages", "languages            list the language files; * marks the stored choice",
         RunLanguagesCommand},
    };
    return commands;
}

}  // namespace updatedeck
