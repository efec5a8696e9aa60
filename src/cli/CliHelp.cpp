/*
 * Builds the program's help text from the parser's command tree, wrapped for 80 columns.
 * ProgramHelp gathers the commands that have no subcommands, lists them with their descriptions,
 * then adds a section for each one that has options to show. Entry and Wrap lay out the two
 * columns.
 */
#include "CliHelp.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace updatedeck {
namespace {

constexpr std::size_t kWidth = 80;
constexpr std::size_t kTextColumn = 30;

// `text` broken into lines of at most kWidth columns, each after `indent` spaces.
std::string Wrap(const std::string& text, std::size_t indent) {
    // Reading by words drops line breaks and repeated spaces of the text. With indent 30 a line
    // holds 50 characters; a longer single word is not split.
    std::istringstream words(text);
    std::string out;
    std::string line;
    for (std::string word; words >> word;) {
        if (!line.empty() && indent + line.size() + 1 + word.size() > kWidth) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return line.empty() ? out : out + std::string(indent, ' ') + line + "\n";
}

// "  NAME    text", the text in its column (on the next line when the name is too long for it).
std::string Entry(const std::string& name, const std::string& text) {
    std::string head = "  " + name;
    // A head of 28 characters still fits, with two spaces before the text; one of 29 moves the
    // text to the next line.
    if (head.size() + 1 >= kTextColumn) {
        return head + "\n" + Wrap(text, kTextColumn);
    }
    const std::string wrapped = Wrap(text, kTextColumn);
    // The first line already starts with 30 spaces, so cutting as many as the head is long leaves
    // the text in its column.
    return head + wrapped.substr(head.size());
}

// Gives "-s, --serial TEXT", for instance. The option must have a long name; OptionEntries skips
// those without one.
std::string OptionName(const CLI::Option& option) {
    std::string name;
    for (const std::string& shortName : option.get_snames()) {
        name += "-" + shortName + ", ";
    }
    name += "--" + option.get_lnames().front();
    if (option.get_type_size_max() > 0) {
        name += " " + option.get_type_name();
    }
    return name;
}

// Without the help option, a command that shows no others gives an empty text, and ProgramHelp
// leaves its section out.
std::string OptionEntries(const CLI::App& app, bool withHelp) {
    std::string out;
    for (const CLI::Option* option : app.get_options()) {
        const bool isHelp = option == app.get_help_ptr();
        if (option->get_group().empty() || option->get_lnames().empty() || (isHelp && !withHelp)) {
            continue;
        }
        const std::string text =
            option->get_description() + (option->get_required() ? " (required)" : "");
        out += Entry(OptionName(*option), text);
    }
    return out;
}

// The commands that run something: "device info", not "device".
void CollectLeaves(const CLI::App& app, const std::string& path,
                   std::vector<std::pair<std::string, const CLI::App*>>& leaves) {
    const auto subcommands = app.get_subcommands([](const CLI::App*) { return true; });
    if (subcommands.empty()) {
        leaves.emplace_back(path, &app);
    }
    for (const CLI::App* sub : subcommands) {
        // The root's path is empty, so the program name does not start the paths.
        CollectLeaves(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), leaves);
    }
}

}  // namespace

std::string ProgramHelp(const CLI::App& app) {
    std::vector<std::pair<std::string, const CLI::App*>> leaves;
    CollectLeaves(app, "", leaves);
    std::string out =
        "Usage: " + app.get_name() + " [OPTIONS] COMMAND [OPTIONS OF THE COMMAND]\n\n";
    out += Wrap(app.get_description(), 0);
    out += "\nOptions:\n" + OptionEntries(app, true);
    out += "\nCommands:\n";
    for (const auto& [path, command] : leaves) {
        out += Entry(path, command->get_description());
    }
    for (const auto& [path, command] : leaves) {
        const std::string options = OptionEntries(*command, false);
        if (!options.empty()) {
            out += "\nOptions of " + path + ":\n" + options;
        }
    }
    out += "\n" + Wrap("Every command also takes --help, and prints its own help.", 0);
    return out;
}

}  // namespace updatedeck
