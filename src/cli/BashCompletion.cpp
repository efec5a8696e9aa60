/*
 * Prints a bash completion script derived from the parser's own command tree, so a visible option
 * added there appears in the script as well. Collect walks the tree once and gives one entry for
 * each command, plus one set of the options that take a value. WriteBashCompletion prints the
 * entries as associative arrays keyed by command path, then the fixed shell text in kWalk, which
 * looks the typed words up in them when the user asks for a completion.
 */
#include "BashCompletion.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <set>
#include <string>

namespace updatedeck {
namespace {

// What may follow at one place in the command tree.
struct CompletionEntry {
    std::string path;  // the program and the command words: "updatedeck-cli device upgrade"
    std::string commands;
    std::string options;
    std::string folderOptions;
    std::string fileOptions;
};

bool IsHidden(const CLI::Option& option) {
    return option.get_group().empty();
}

bool TakesFolder(const CLI::Option& option) {
    const std::string type = option.get_type_name();
    return type == "DIR" || type == "MOUNTPOINT";
}

bool TakesFile(const CLI::Option& option) {
    return option.get_type_name() == "FILE";
}

// Joins with single spaces and none in front, the form in which compgen -W and the shell's " word
// " matches read a list.
void Append(std::string& list, const std::string& word) {
    list += (list.empty() ? "" : " ") + word;
}

// Adds the entry of `app` before those of its subcommands; the path grows by one word a level, and
// `valueOptions` is shared by the whole tree.
void Collect(const CLI::App& app, const std::string& path, std::vector<CompletionEntry>& entries,
             std::set<std::string>& valueOptions) {
    CompletionEntry entry{path, {}, {}, {}, {}};
    for (const CLI::Option* option : app.get_options()) {
        if (IsHidden(*option)) {
            continue;
        }
        std::vector<std::string> names;
        for (const std::string& name : option->get_snames()) {
            names.push_back("-" + name);
        }
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
        for (const std::string& name : names) {
            Append(entry.options, name);
            if (option->get_type_size_max() > 0) {
                valueOptions.insert(name);
            }
            if (TakesFolder(*option)) {
                Append(entry.folderOptions, name);
            }
            if (TakesFile(*option)) {
                Append(entry.fileOptions, name);
            }
        }
    }
    // The filter that accepts everything is needed because get_subcommands without one gives just
    // the subcommands parsed from the command line.
    const auto subcommands = app.get_subcommands([](const CLI::App*) { return true; });
    for (const CLI::App* sub : subcommands) {
        Append(entry.commands, sub->get_name());
    }
    entries.push_back(entry);
    for (const CLI::App* sub : subcommands) {
        Collect(*sub, path + " " + sub->get_name(), entries, valueOptions);
    }
}

// For "updatedeck-cli device upgrade --" the path grows twice, as both longer paths are keys of
// options_of. The test is for a set key, so a command with an empty option list counts too. Folder
// and file options are tested before value_options, because an option found there gets no
// suggestions.
constexpr const char* kWalk =
    R"(    local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD-1]}"
    local path="$program" i word next
    # The command words typed so far; an option's value is none of them.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word="${COMP_WORDS[i]}"
        if [[ " $value_options " == *" ${COMP_WORDS[i-1]} "* ]]; then
            continue
        fi
        next="$path $word"
        if [[ -n "${options_of[$next]+set}" ]]; then
            path="$next"
        fi
    done
    if [[ " ${folders_of[$path]} " == *" $prev "* ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
    fi
    if [[ " ${files_of[$path]} " == *" $prev "* ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
    fi
    if [[ " $value_options " == *" $prev "* ]]; then
        COMPREPLY=()
        return
    fi
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "${options_of[$path]}" -- "$cur"))
    else
        COMPREPLY=($(compgen -W "${commands_of[$path]}" -- "$cur"))
    fi
)";

}  // namespace

void WriteBashCompletion(const CLI::App& app, std::FILE* out) {
    std::vector<CompletionEntry> entries;
    std::set<std::string> valueOptions;
    Collect(app, app.get_name(), entries, valueOptions);
    // A program named "updatedeck-cli" gives the function "_updatedeck_cli".
    std::string function = "_" + app.get_name();
    std::replace(function.begin(), function.end(), '-', '_');
    std::fprintf(out, "# bash completion for %s, written by %s --bash-completion\n",
                 app.get_name().c_str(), app.get_name().c_str());
    std::fprintf(out, "%s() {\n    local -A commands_of options_of folders_of files_of\n",
                 function.c_str());
    for (const CompletionEntry& entry : entries) {
        std::fprintf(out, "    commands_of[\"%s\"]=\"%s\"\n", entry.path.c_str(),
                     entry.commands.c_str());
        std::fprintf(out, "    options_of[\"%s\"]=\"%s\"\n", entry.path.c_str(),
                     entry.options.c_str());
        std::fprintf(out, "    folders_of[\"%s\"]=\"%s\"\n", entry.path.c_str(),
                     entry.folderOptions.c_str());
        std::fprintf(out, "    files_of[\"%s\"]=\"%s\"\n", entry.path.c_str(),
                     entry.fileOptions.c_str());
    }
    std::string values;
    for (const std::string& name : valueOptions) {
        Append(values, name);
    }
    // kWalk reads `program` and `value_options`, so their declaration has to come before it in the
    // function.
    std::fprintf(out, "    local program=\"%s\" value_options=\"%s\"\n%s}\n",
                 app.get_name().c_str(), values.c_str(), kWalk);
    std::fprintf(out, "complete -F %s %s\n", function.c_str(), app.get_name().c_str());
}

}  // namespace updatedeck
