#pragma once

#include <optional>
#include <string>

namespace updatedeck {

// What a command that signs in takes from its options.
struct CliSignInOptions {
    std::string serialText;    // as the serial box would hold it
    bool serialGiven = false;  // without --serial the box holds the scanner's serial number
    std::optional<std::string> password;
    bool passwordStdin = false;               // --password-stdin
    std::optional<std::string> passwordFile;  // --password-file FILE
    std::optional<std::string> email;
};

// What the command line asked for, as the option parser fills it in. Each command reads the
// fields its options set; the others keep their defaults.
struct CliOptions {
    CliSignInOptions signIn;  // --serial, --password, --password-stdin, --password-file, --email
    std::optional<std::string> variant;      // --variant CAPTION
    std::optional<std::string> combination;  // --combination ITEM
    std::optional<std::string> languages;    // --languages NAME,NAME...
    std::string card;                        // --card MOUNTPOINT
    std::optional<std::string> onlySerial;   // history --serial SN
    bool device = false;                     // download --device: the scanner, not a card
    bool takeOverCard = false;               // download --take-over-card
    std::string endpoint;                    // --endpoint URL
    std::string folder;                      // device upgrade --folder DIR
    bool showSecrets = false;                // device info --show-secrets
    bool repair = false;                     // verify --repair
    bool json = false;                       // --json: one JSON document on standard output
    enum class DeviceAction { None, Info, Upgrade } deviceAction = DeviceAction::None;
};

}  // namespace updatedeck
