#include <CLI/CLI.hpp>

#include "CatalogueCommand.h"
#include "CliCommand.h"
#include "DeviceCommand.h"
#include "DiscoverCommand.h"
#include "DoctorCommand.h"
#include "DownloadCommand.h"
#include "DrivesCommand.h"
#include "HistoryCommand.h"
#include "LanguagesCommand.h"
#include "LoginCommand.h"
#include "OutdatedCommand.h"
#include "OwnerCommand.h"
#include "VerifyCommand.h"

// Every command's options are declared here once: the parser, --help, the manual page and the
// bash completion all come from these declarations. A type name of DIR or MOUNTPOINT tells the
// completion to offer folders, FILE files.
namespace updatedeck {
namespace {

void AddJson(CLI::App& command, CliOptions& options) {
    command.add_flag("--json", options.json,
                     "print one JSON document on standard output instead of the lines");
}

// The callback runs only when the option was parsed, so a target left at nullopt means "not
// given", while an empty value given on the command line is stored as empty text. The target is
// captured by reference and must outlive the parse. The option is returned so that callers can
// chain excludes onto it.
CLI::Option* AddOptional(CLI::App& command, const char* name, std::optional<std::string>& target,
                         const char* typeName, const char* help) {
    return command
        .add_option_function<std::string>(
            name, [&target](const std::string& value) { target = value; }, help)
        ->type_name(typeName);
}

// The three ways to give the password are one choice.
void AddPassword(CLI::App& command, CliSignInOptions& signIn) {
    CLI::Option* given =
        AddOptional(command, "--password", signIn.password, "P",
                    "the account's password, sent with the first sign-in request; the password "
                    "prompt follows only when it is refused. Other users can read it in the "
                    "process list: scripts use --password-stdin or --password-file");
    CLI::Option* fromStdin =
        command.add_flag("--password-stdin", signIn.passwordStdin,
                         "take the password (as --password) from the first line of standard input");
    CLI::Option* fromFile =
        AddOptional(command, "--password-file", signIn.passwordFile, "FILE",
                    "take the password (as --password) from the first line of FILE");
    // excludes holds in both directions, so three calls cover the three pairs. Giving --password
    // together with --password-stdin ends the parse with an ExcludesError, and the order in which
    // ReadKnownPassword tests its sources never has to settle a conflict.
    given->excludes(fromStdin);
    given->excludes(fromFile);
    fromStdin->excludes(fromFile);
}

// Declares the options that CliSignIn reads. With serialRequired false, a missing --serial passes
// the parser, and CliSignIn then takes the connected scanner's serial number or ends with status 2
// when there is none.
void AddSignIn(CLI::App& command, CliOptions& options, bool serialRequired) {
    CliSignInOptions& signIn = options.signIn;
    CLI::Option* serial = command.add_option_function<std::string>(
        "--serial",
        [&signIn](const std::string& value) {
            signIn.serialText = value;
            // Text alone cannot tell an absent option from an empty one. With the flag set,
            // SerialBoxText passes even empty text on as an emptied box; without it, the scanner's
            // number is used.
            signIn.serialGiven = true;
        },
        "the serial number to sign in, as the login window's serial box holds it (empty: an "
        "empty box)");
    serial->type_name("TEXT");
    if (serialRequired) {
        // When the option is absent, the parser raises a RequiredError, which ReportError turns
        // into a message naming --serial and exit status 2.
        serial->required();
    }
    AddPassword(command, signIn);
    AddOptional(command, "--email", signIn.email, "E",
                "with a password, answers the account creation window");
}

void AddVariant(CLI::App& command, CliOptions& options) {
    AddOptional(command, "--variant", options.variant, "CAPTION",
                "the variant radio to choose (default: the one checked at opening)");
}

void DefineCatalogue(CLI::App& command, CliOptions& options) {
    AddSignIn(command, options, false);
    AddVariant(command, options);
    AddJson(command, options);
}

// The two inner commands must be added here, because DefineCommandLine checks for them right after
// this call. Finding them, it requires exactly one and lets each collect unknown words, which
// RefuseLeftover reports later. A bare "device" therefore prints its help on standard error and
// ends with status 2.
void DefineDevice(CLI::App& command, CliOptions& options) {
    CLI::App* info = command.add_subcommand(
        "info",
        "print the identity and versions of the connected scanner (the ID, which holds the "
        "account password, masked unless --show-secrets)");
    info->add_flag("--show-secrets", options.showSecrets, "print the ID unmasked");
    AddJson(*info, options);
    // Runs only when "info" was parsed. The table has a single entry for "device", so deviceAction
    // is what tells its run function which inner command was chosen.
    info->callback([&options] { options.deviceAction = CliOptions::DeviceAction::Info; });
    CLI::App* upgrade = command.add_subcommand("upgrade", "send a package folder to the scanner");
    // The requirement belongs to "upgrade" alone, so "device info" parses without a folder.
    upgrade->add_option("--folder", options.folder, "the package folder to send")
        ->type_name("DIR")
        ->required();
    upgrade->callback([&options] { options.deviceAction = CliOptions::DeviceAction::Upgrade; });
}

void DefineJsonOnly(CLI::App& command, CliOptions& options) {
    AddJson(command, options);
}

void DefineDownload(CLI::App& command, CliOptions& options) {
    AddSignIn(command, options, true);
    AddVariant(command, options);
    AddOptional(command, "--combination", options.combination, "ITEM",
                "the combination box's item to choose");
    AddOptional(command, "--languages", options.languages, "NAME,NAME...",
                "the language boxes to tick, in order");
    CLI::Option* card = command.add_option("--card", options.card, "the TF card to install onto")
                            ->type_name("MOUNTPOINT");
    CLI::Option* device =
        command
            .add_flag("--device", options.device,
                      "send the software to the scanner on the USB cable instead of a card")
            ->excludes(card);
    command
        .add_flag("--take-over-card", options.takeOverCard,
                  "write to a card whose identity file names another scanner, making it this "
                  "scanner's card")
        ->excludes(device);
    AddJson(command, options);
}

void DefineHistory(CLI::App& command, CliOptions& options) {
    CLI::Option* card =
        command
            .add_option("--card", options.card,
                        "only the installs onto the card in MOUNTPOINT: the card of the serial "
                        "number in its identity file, wherever it was mounted; a card without "
                        "one, by its mount point")
            ->type_name("MOUNTPOINT");
    // This --serial filters records and signs nobody in, so it fills onlySerial and leaves signIn
    // untouched. It cannot be combined with --card, since each selects the installs in its own
    // way.
    AddOptional(command, "--serial", options.onlySerial, "SN",
                "only the installs for the serial number SN: onto its scanner or its cards")
        ->excludes(card);
    AddJson(command, options);
}

void DefineVerify(CLI::App& command, CliOptions& options) {
    command.add_option("--card", options.card, "the TF card to check, by its mount point")
        ->type_name("MOUNTPOINT")
        ->required();
    command.add_flag("--repair", options.repair,
                     "reinstall the damaged or missing packages from the packages kept on this "
                     "computer, without the network, and check them again");
    AddPassword(command, options.signIn);
    AddJson(command, options);
}

void DefineOutdated(CLI::App& command, CliOptions& options) {
    AddSignIn(command, options, false);
    CLI::Option* card =
        command
            .add_option("--card", options.card,
                        "the card in MOUNTPOINT, signed in for with the serial number in its "
                        "identity file")
            ->type_name("MOUNTPOINT");
    CLI::Option* device =
        command.add_flag("--device", options.device, "the scanner on the USB cable (the default)");
    CLI::Option* serial = command.get_option("--serial");
    card->excludes(device);
    card->excludes(serial);
    device->excludes(serial);
    AddJson(command, options);
}

// DefineCommandLine calls every entry's define function without testing it, so a command with no
// options still needs one. Any option given to such a command is left over and refused with status
// 2.
void DefineNothing(CLI::App&, CliOptions&) {}

void DefineLogin(CLI::App& command, CliOptions& options) {
    AddSignIn(command, options, false);
    AddJson(command, options);
}

// Here --serial is bound straight to serialText and serialGiven stays false. Code that decides by
// that flag, as SerialBoxText does, would treat the number as not given, so it has to be read from
// serialText directly.
void DefineOwner(CLI::App& command, CliOptions& options) {
    command.add_option("--serial", options.signIn.serialText, "the serial number to look up")
        ->type_name("S")
        ->required();
    command
        .add_option("--endpoint", options.endpoint,
                    "the user service's URL (default: from endpoint discovery)")
        ->type_name("URL");
    AddJson(command, options);
}

}  // namespace

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"catalogue",
         "sign in and list the software of the serial number as the main window shows it for "
         "one variant: the layout, the combination box, the rows with their version choices "
         "and the count label, tab-separated. A row's installed version is what the install "
         "history last put on the card signed in with, else the connected scanner, else the "
         "serial number's scanner and cards; without one, Version.ini's",
         DefineCatalogue, RunCatalogueCommand},
        {"device", "the scanner on the USB cable: print its identity, or send it a package folder",
         DefineDevice, RunDeviceCommand},
        {"discover",
         "fetch the service endpoints afresh (rewrites UrlXiaFa.ini) and print the ones the "
         "program uses as key=value lines (exit status 1 when none was found)",
         DefineJsonOnly, RunDiscoverCommand},
        {"doctor",
         "check what stands between this computer and an install, reading only (it never "
         "signs in, writes to a card or sends to the scanner): the working folder, the "
         "scanner's ports, the card readers, the network and the sleep inhibitor, one line "
         "each: OK, WARN or FAIL (in the language in use; --json keeps these words), what "
         "was found and the fix. Exit status 0 when nothing FAILs, 1 otherwise",
         DefineJsonOnly, RunDoctorCommand},
        {"download",
         "sign in, load the catalogue as `catalogue` does and install every row onto the card "
         "(--card) or send it to the connected scanner (--device) as the Download button does. "
         "Progress on standard error; one line \"installed NAME VERSION\" per installed row; "
         "exit status 0 only when every pass ran and, with --device, the scanner took it all",
         DefineDownload, RunDownloadCommand},
        {"drives", "list the removable drives and the serial number on each card", DefineJsonOnly,
         RunDrivesCommand},
        {"history",
         "print the installs recorded in the program folder, newest first, one a line: the "
         "time (UTC), the target (SERIAL(MOUNTPOINT) for a card, SERIAL for a scanner), the "
         "row's name, the version before and after, and the result (installed, or "
         "failed:KEY with the key of the message that said why), tab-separated",
         DefineHistory, RunHistoryCommand},
        {"languages", "list the language files; * marks the one in use", DefineNothing,
         RunLanguagesCommand},
        {"login",
         "sign in as the login window's Check does: --serial as the serial box holds it "
         "(\"968390000101\", or \"SERIAL(MOUNTPOINT)\" of a card), without it the connected "
         "scanner's serial number. Prints userName= and userId=; exit status 1 when not signed "
         "in",
         DefineLogin, RunLoginCommand},
        {"outdated",
         "sign in as `catalogue` does and compare the catalogue's latest versions with what "
         "the install history says the target holds: the card (--card), the scanner on the "
         "cable (--device, the default) or the serial number's scanner and cards (--serial). "
         "One line a package behind, tab-separated: the name, the version installed and the "
         "latest; nothing when none is. Packages the history has no install of are not listed. "
         "Exit status 0 when nothing is behind, 10 when a package is, 1 when it could not be "
         "told (a failed sign-in, a catalogue load left short)",
         DefineOutdated, RunOutdatedCommand},
        {"owner", "print the account that owns a serial number (code=, cc=, userName=, email=)",
         DefineOwner, RunOwnerCommand},
        {"verify",
         "read back from the card every file of the newest install of each package the history "
         "recorded onto it (the card of the serial number in its identity file, wherever it was "
         "mounted), from the card itself and not from memory, and compare each with the size "
         "and CRC-32 it was written with. One line a package, tab-separated: the row's name, "
         "the version and whole; or one line a file that is not: name, version, damaged, the "
         "path from the card's root and what was found, or missing and the path. Progress on "
         "standard error; exit status 0 when every file is whole, 1 when a file is damaged or "
         "missing, the history has no install onto the card or the card could not be read. "
         "With --repair the packages found damaged or missing are first reinstalled from the "
         "packages kept on this computer and recorded as installs; the lines and the status "
         "then tell the card as checked afterwards. Packages not kept are downloaded, those rows "
         "alone, signed in for the card's scanner as download does (--password, "
         "--password-stdin, --password-file); when that fails they are named",
         DefineVerify, RunVerifyCommand},
    };
    return commands;
}

}  // namespace updatedeck
