#include "CatalogueCommand.h"
#include "CliCommand.h"
#include "DeviceCommand.h"
#include "DiscoverCommand.h"
#include "DownloadCommand.h"
#include "DrivesCommand.h"
#include "LanguagesCommand.h"
#include "LoginCommand.h"
#include "OwnerCommand.h"

namespace updatedeck {

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"catalogue",
         "catalogue --serial S [--password P] [--variant CAPTION]\n"
         "                       sign in and list the software of S as the main window shows it\n"
         "                       for the variant radio CAPTION (default: the one checked at\n"
         "                       opening): layout, combination box, rows with their version\n"
         "                       choices and the count label, tab-separated",
         RunCatalogueCommand},
        {"device",
         "device info [--show-secrets]\n"
         "                       print the identity and versions of the connected scanner\n"
         "                       (the ID, which holds the account password, masked unless\n"
         "                       --show-secrets)\n"
         "  device upgrade --folder DIR\n"
         "                       send the package folder DIR to the scanner",
         RunDeviceCommand},
        {"discover",
         "discover             fetch the service endpoints afresh (rewrites UrlXiaFa.ini) and\n"
         "                       print the ones the program uses as key=value lines (exit\n"
         "                       status 1 when none was found)",
         RunDiscoverCommand},
        {"download",
         "download --serial S [--password P] [--variant CAPTION] [--combination ITEM]\n"
         "         [--languages NAME,NAME...] (--card MOUNTPOINT | --device)\n"
         "                       sign in, load the catalogue as `catalogue` does and install\n"
         "                       every row onto the card at MOUNTPOINT, or send it to the\n"
         "                       connected scanner, as the Download button does (ITEM: the\n"
         "                       combination box's item; NAMEs: the language boxes to tick,\n"
         "                       in order). Progress on standard error; one line \"installed\n"
         "                       NAME VERSION\" per installed row; exit status 0 only when\n"
         "                       every pass ran and, with --device, the scanner took it all",
         RunDownloadCommand},
        {"drives",
         "drives               list the removable drives and the serial number on each card",
         RunDrivesCommand},
        {"languages", "languages            list the language files; * marks the stored choice",
         RunLanguagesCommand},
        {"login",
         "login [--serial TEXT] [--password P] [--email E]\n"
         "                       sign in as the login window's Check does: TEXT as the serial\n"
         "                       box holds it (\"968390000101\", or \"SERIAL(MOUNTPOINT)\" of\n"
         "                       a card); without it the connected scanner's serial number.\n"
         "                       P answers the password prompt (else it is read from the\n"
         "                       terminal) and, with E, the account creation window. Prints\n"
         "                       userName= and userId=; exit status 1 when not signed in",
         RunLoginCommand},
        {"owner",
         "owner --serial S [--endpoint URL]\n"
         "                       the account that owns serial number S (code=, cc=,\n"
         "                       userName=, email=); the user service comes from endpoint\n"
         "                       discovery unless URL names it",
         RunOwnerCommand},
    };
    return commands;
}

}  // namespace updatedeck
