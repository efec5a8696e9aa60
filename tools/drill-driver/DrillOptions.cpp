/*
 * Turns the driver's command line into a DrillOptions and holds the usage text. ParseDrillOptions
 * walks the arguments as name and value pairs, stores plain strings directly and sends the values
 * of --quit and --after-ms through two checking helpers. Options not given keep the values the
 * caller's struct already had, and a false result can leave the struct partly filled.
 */
#include "DrillOptions.h"

#include <charconv>
#include <string_view>

namespace updatedeck::drill {
namespace {

// The match is exact and case-sensitive, so "Finish" is refused; `moment` is written only on a
// match.
bool ParseMoment(std::string_view text, DrillMoment& moment) {
    constexpr std::pair<std::string_view, DrillMoment> kMoments[] = {
        {"prefetch", DrillMoment::Prefetch},
        {"download", DrillMoment::Download},
        {"finish", DrillMoment::Finish}};
    for (const auto& [name, value] : kMoments) {
        if (text == name) {
            moment = value;
            return true;
        }
    }
    return false;
}

bool ParseMs(std::string_view text, int& ms) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The whole text must be one number: "250" passes, "250x" stops early at the x, and an empty
    // or overflowing value reports an error. "-5" parses and is then refused by the range check,
    // with `ms` already overwritten.
    return error == std::errc() && end == text.data() + text.size() && ms >= 0;
}

}  // namespace

bool ParseDrillOptions(int argc, const char* const argv[], DrillOptions& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--app-dir") {
            options.appDir = value;
        } else if (name == "--user") {
            options.user = value;
        } else if (name == "--password") {
            options.password = value;
        } else if (name == "--serial") {
            options.serial = value;
        } else if (name == "--quit") {
            if (!ParseMoment(value, options.moment)) {
                return false;
            }
        } else if (name == "--after-ms") {
            if (!ParseMs(value, options.afterMs)) {
                return false;
            }
        } else {
            return false;
        }
    }
    // argc counts the program name, so complete pairs make it odd. With argc 4 the loop reads one
    // pair and leaves the last argument unread; this check then rejects the line.
    return argc % 2 == 1 && !options.appDir.empty();
}

const char* DrillUsage() {
    return "Usage: updatedeck-drill-driver --app-dir DIR [--quit prefetch|download|finish]\n"
           "           [--after-ms MS] [--user NAME --password P] [--serial SN]\n"
           "\n"
           "Signs in at the services the program folder names, holds the program's one-instance\n"
           "lock and opens the main window (QT_QPA_PLATFORM=offscreen needs no display), then:\n"
           "  prefetch  presses Quit MS ms after the opening, while the history prefetch runs\n"
           "  download  starts a download onto the first card, MS ms later presses Quit (which a\n"
           "            run refuses) and ends the process as Quit does, with status 1\n"
           "  finish    starts a download onto the first card and presses Quit MS ms after it\n"
           "            has ended\n"
           "Message boxes are answered and their texts printed. Status 1 after Quit; 3 when the\n"
           "program is running already; 4 when signing in fails; 5 when the run does not start.\n";
}

}  // namespace updatedeck::drill
