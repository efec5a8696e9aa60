#include "CliCommand.h"
#include "LanguagesCommand.h"
#include "OwnerCommand.h"

namespace updatedeck {

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"languages", "languages            list the language files; * marks the stored choice",
         RunLanguagesCommand},
        {"owner",
         "owner --serial S [--endpoint URL]\n"
         "                       the account that owns serial number S (code=, cc=,\n"
         "                       userName=, email=); URL is the user service's address",
         RunOwnerCommand},
    };
    return commands;
}

}  // namespace updatedeck
