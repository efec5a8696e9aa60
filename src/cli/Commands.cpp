#include "CliCommand.h"
#include "DeviceCommand.h"
#include "LanguagesCommand.h"

namespace updatedeck {

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"languages", "languages            list the language files; * marks the stored choice",
         RunLanguagesCommand},
        {"device",
         "device info          print the identity and versions of the connected scanner\n"
         "  device upgrade --folder DIR\n"
         "                       send the package folder DIR to the scanner",
         RunDeviceCommand},
    };
    return commands;
}

}  // namespace updatedeck
