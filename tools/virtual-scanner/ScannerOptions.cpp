/*
 * Turns the command line into a ScannerOptions, or into an error text. ParseScannerOptions walks
 * the arguments once: flags take effect on the spot, while other names take the next argument as
 * their value and go to the helpers, which write straight into the config. The first error ends
 * the walk. The three required folders are checked last, since their options may come in any
 * order.
 */
#include "ScannerOptions.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace updatedeck::scanner {
namespace {

std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // In the last part comma is npos, and substr cuts the oversized count to what is left.
        // "AB,C" gives "AB" and "C", "A,,B" keeps its empty middle part, "A," ends with an empty
        // one, and an empty text gives a single empty part.
        parts.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

bool ToInt(std::string_view text, int& value, int base = 10) {
    // from_chars skips no spaces and takes no plus sign or 0x prefix. It stops at the first
    // character that does not fit, so the end test is what refuses "12x"; an empty text or a
    // number too large for int comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// --wrong-status CCOO[:COUNT], the request as four hex digits.
bool ParseWrongStatus(std::string_view text, ScannerConfig& config) {
    const std::size_t colon = text.find(':');
    int code = 0;
    int times = -1;
    // Without a colon, substr takes the whole text and times stays -1, which means always.
    // "2403:2" gives code 0x2403 and two wrong answers. The config is written only after both
    // parts have been read.
    if (!ToInt(text.substr(0, colon), code, 16) ||
        (colon != std::string_view::npos && !ToInt(text.substr(colon + 1), times))) {
        return false;
    }
    config.wrongStatusFor = static_cast<std::uint16_t>(code);
    config.wrongStatusTimes = times;
    return true;
}

// Negative values pass through on purpose: -1 for --silent-after, --disconnect-after or
// --replug-ms turns that behaviour off. False means that the name is unknown here.
bool ApplyNumber(std::string_view name, int value, ScannerConfig& config) {
    if (name == "--mode-status") {
        config.modeStatus = static_cast<std::uint8_t>(value);
    } else if (name == "--switch-method") {
        config.switchMethod = static_cast<std::uint8_t>(value);
    } else if (name == "--capacity") {
        config.capacityCode = static_cast<std::uint8_t>(value);
    } else if (name == "--list-marker") {
        config.listMarker = static_cast<std::uint8_t>(value);
    } else if (name == "--silent-after") {
        config.silentAfter = value;
    } else if (name == "--busy") {
        config.busyAnswers = value;
    } else if (name == "--disconnect-after") {
        config.disconnectAfterChunks = value;
    } else if (name == "--replug-ms") {
        config.replugAfterMs = value;
    } else {
        return false;
    }
    return true;
}

bool ApplyText(std::string_view name, const std::string& value, ScannerConfig& config) {
    if (name == "--sys-root") {
        config.sysRoot = value;
    } else if (name == "--dev-root") {
        config.devRoot = value;
    } else if (name == "--tty-name") {
        config.ttyName = value;
    } else if (name == "--description") {
        config.description = value;
    } else if (name == "--store") {
        config.storeDir = value;
    } else if (name == "--identity") {
        // Replaces the whole default list, so giving fewer fields makes the answer shorter instead
        // of filling it up with defaults.
        config.identity = SplitCommas(value);
    } else if (name == "--versions") {
        config.versions = SplitCommas(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace

const char* ScannerUsage() {
    // The defaults quoted here are plain text; changing one in ScannerConfig, or the re-plug delay
    // in ParseScannerOptions, means changing it here too.
    return "Usage: virtual-scanner --sys-root DIR --dev-root DIR --store DIR [OPTIONS]\n"
           "\n"
           "A scanner on a pseudo-terminal for UpdateDeck's device link. It announces its port\n"
           "as <sys-root>/class/tty/<tty-name>/device/interface and <dev-root>/<tty-name>, and\n"
           "answers the device protocol until it is stopped (Ctrl-C).\n"
           "\n"
           "Options:\n"
           "  --sys-root DIR          fake sysfs root (the updater's [Device] SysRoot)\n"
           "  --dev-root DIR          fake dev root (the updater's [Device] DevRoot)\n"
           "  --store DIR             received files and the state of an interrupted upgrade\n"
           "  --tty-name NAME         port name (default ttyACM0)\n"
           "  --description TEXT      USB interface string (default MERIDO Virtual COM Port)\n"
           "  --identity ID,SN,PCB,DATE,TYPE   identity texts (fewer fields allowed)\n"
           "  --versions BOOT,DL,SW,PRODUCT    version texts\n"
           "  --mode-status N         status of the mode query (0: ready for software)\n"
           "  --switch-method N       how it leaves the other mode: 0, 1 or 2 (default 2)\n"
           "  --capacity N            capacity code: 8 (128 MiB, default) or 1 (32 MiB)\n"
           "  --list-marker N         second byte of the file-list answer: 8 (default) or 0\n"
           "  --pace                  keep to 115200 baud (11,520 bytes/s each way)\n"
           "  --silent-after N        stop answering after N requests (0: never answer)\n"
           "  --busy N                answer the upgrade-state query busy N times\n"
           "  --wrong-status CCOO[:COUNT]  answer request CC OO (hex) with status 1\n"
           "  --garbage               send noise bytes before every answer\n"
           "  --disconnect-after N    hang up when the chunk after N chunks arrives\n"
           "  --replug-ms N           after a hang-up, announce a new port N ms later\n"
           "                          (default 1000; -1 ends the program instead)\n"
           "  --print-port            print the port path once it is announced\n"
           "  -h, --help              show this help\n";
}

ScannerOptions ParseScannerOptions(int argc, const char* const argv[]) {
    ScannerOptions options;
    // Differs from the -1 in ScannerConfig: a scanner started from the command line comes back
    // after a hang-up, while one built from a plain config stays away.
    options.config.replugAfterMs = 1000;
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string_view name = argv[i];
        if (name == "-h" || name == "--help") {
            options.help = true;
        } else if (name == "--pace") {
            options.config.paced = true;
        } else if (name == "--garbage") {
            options.config.garbage = true;
        } else if (name == "--print-port") {
            // Options without a value have to be tested above the next branch; otherwise they
            // would swallow the argument after them, or be refused as the last one.
            options.printPort = true;
        } else if (i + 1 >= argc) {
            // The name has not been looked up yet, so a known option lacking its value and an
            // unknown one share this message.
            options.error = "missing value or unknown option: " + std::string(name);
        } else {
            // Taken even when it starts with a dash, which is what lets "--replug-ms -1" work.
            const std::string value = argv[++i];
            int number = 0;
            // Text options are tried before the number is parsed, so "--tty-name 5" stays a text.
            // "--busy abc" fails in ToInt and an unknown name with a number fails in ApplyNumber;
            // both end in the same error.
            const bool known =
                name == "--wrong-status"
                    ? ParseWrongStatus(value, options.config)
                    : ApplyText(name, value, options.config) ||
                          (ToInt(value, number) && ApplyNumber(name, number, options.config));
            if (!known) {
                options.error = "bad option or value: " + std::string(name) + " " + value;
            }
        }
    }
    const auto& c = options.config;
    // Asking for help works without the folders, and an earlier error is not overwritten.
    if (!options.help && options.error.empty() &&
        (c.sysRoot.empty() || c.devRoot.empty() || c.storeDir.empty())) {
        options.error = "--sys-root, --dev-root and --store are required";
    }
    return options;
}

}  // namespace updatedeck::scanner
