#include "CliParser.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "BashCompletion.h"
#include "CliHelp.h"
#include "app/CliTexts.h"

namespace updatedeck {
namespace {

constexpr int kUsageError = 2;

constexpr const char* kDescription =
    "The headless front-end of UpdateDeck, the updater of a handheld car-diagnostic scanner: "
    "signs in with the scanner's serial number, lists the software offered for it and installs "
    "it onto the scanner's TF card or onto the scanner on the USB cable.";

int Refuse(const std::string& appDir, const char* key, const std::string& word) {
    std::fprintf(stderr, "%s\n", CliText(appDir, key, word).c_str());
    return kUsageError;
}

// The parsed commands from the top down: the program, a command, a command of that command.
std::vector<const CLI::App*> ChosenChain(const CLI::App& app) {
    std::vector<const CLI::App*> chain{&app};
    while (!chain.back()->get_subcommands().empty()) {
        chain.push_back(chain.back()->get_subcommands().front());
    }
    return chain;
}

bool HasCommands(const CLI::App& app) {
    return !const_cast<CLI::App&>(app).get_subcommands([](CLI::App*) { return true; }).empty();
}

// A word no command took: named as an unknown option, an unknown command (with the commands
// before it, "device bogus") or a stray argument. Gives kUsageError, or 0 when there is none.
int RefuseLeftover(const CLI::App& app, const std::string& appDir) {
    std::string commandWords;
    for (const CLI::App* at : ChosenChain(app)) {
        if (at != &app) {
            commandWords += at->get_name() + " ";
        }
        const std::vector<std::string> left = at->remaining(false);
        if (!left.empty()) {
            const std::string& word = left.front();
            if (word.starts_with("-")) {
                return Refuse(appDir, "UnknownOption", word);
            }
            if (HasCommands(*at)) {
                return Refuse(appDir, "UnknownCommand", commandWords + word);
            }
            return Refuse(appDir, "UnexpectedArgument", word);
        }
    }
    return 0;
}

// An option left without its value takes the next word even when that is another option of the
// command ("--serial --json"): named as the option missing its value. Gives kUsageError, or 0.
int RefuseOptionAsValue(const CLI::App& app, const std::string& appDir) {
    for (const CLI::App* at : ChosenChain(app)) {
        for (const CLI::Option* option : at->get_options()) {
            for (const std::string& value : option->results()) {
                if (value.starts_with("-") && at->get_option_no_throw(value) != nullptr) {
                    return Refuse(appDir, "MissingValue", option->get_name());
                }
            }
        }
    }
    return 0;
}

// The required option the chosen commands lack; empty when what is missing is a command.
std::string MissingOption(const CLI::App& app) {
    for (const CLI::App* at : ChosenChain(app)) {
        for (const CLI::Option* option : at->get_options()) {
            if (option->get_required() && option->count() == 0) {
                return option->get_name();
            }
        }
    }
    return {};
}

// The program's own help lists every command with its options; a command's lists its own.
std::string HelpText(const CLI::App& app) {
    const std::vector<const CLI::App*> chain = ChosenChain(app);
    if (chain.size() == 1) {
        return ProgramHelp(app);
    }
    std::string before;  // the usage line names the commands before the last one
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        before += (i == 0 ? "" : " ") + chain[i]->get_name();
    }
    return chain.back()->help(before);
}

int ReportError(const CLI::App& app, const CLI::ParseError& error, const std::string& appDir) {
    if (const int status = RefuseOptionAsValue(app, appDir)) {
        return status;
    }
    if (const int status = RefuseLeftover(app, appDir)) {
        return status;
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        const std::string option = MissingOption(app);
        if (!option.empty()) {
            return Refuse(appDir, "MissingOption", option);
        }
        // No command given: how to give one.
        std::fputs(HelpText(app).c_str(), stderr);
        return kUsageError;
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
        // "--device excludes --card": the second one is the word too many.
        const std::string what = error.what();
        return Refuse(appDir, "UnexpectedArgument", what.substr(what.rfind(' ') + 1));
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        // "--serial: 1 required TEXT missing": the option's name comes first.
        const std::string what = error.what();
        return Refuse(appDir, "MissingValue", what.substr(0, what.find(':')));
    }
    std::fprintf(stderr, "%s\n", error.what());
    return kUsageError;
}

// --app-dir has been read before the parse (the messages' language depends on it) and may stand
// anywhere; the parser gets the rest, in the reverse order it consumes them in.
std::vector<std::string> ParserWords(int argc, const char* const argv[]) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--app-dir") {
            ++i;
        } else if (!word.starts_with("--app-dir=")) {
            words.emplace_back(word);
        }
    }
    std::reverse(words.begin(), words.end());
    return words;
}

}  // namespace

void DefineCommandLine(CLI::App& app, CliOptions& options) {
    app.name("updatedeck-cli");
    app.description(kDescription);
    app.allow_extras();
    app.require_subcommand(1);
    app.add_option("--app-dir", "use DIR as the program folder (languages, settings, data)")
        ->type_name("DIR");
    app.add_flag_callback("--bash-completion",
                          [&app] {
                              WriteBashCompletion(app, stdout);
                              throw CLI::Success();
                          })
        ->group("");
    for (const CliCommand& command : CliCommands()) {
        CLI::App* sub = app.add_subcommand(command.name, command.summary);
        sub->allow_extras();
        command.define(*sub, options);
        if (HasCommands(*sub)) {
            sub->require_subcommand(1);
            for (CLI::App* inner : sub->get_subcommands([](CLI::App*) { return true; })) {
                inner->allow_extras();
            }
        }
    }
}

CliParse ParseCommandLine(CLI::App& app, int argc, const char* const argv[],
                          const std::string& appDir) {
    std::vector<std::string> words = ParserWords(argc, argv);
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        std::fputs(HelpText(app).c_str(), stdout);
        return {nullptr, 0};
    } catch (const CLI::Success&) {
        return {nullptr, 0};
    } catch (const CLI::ParseError& error) {
        return {nullptr, ReportError(app, error, appDir)};
    }
    if (const int status = RefuseOptionAsValue(app, appDir)) {
        return {nullptr, status};
    }
    if (const int status = RefuseLeftover(app, appDir)) {
        return {nullptr, status};
    }
    const std::string chosen = ChosenChain(app).at(1)->get_name();
    for (const CliCommand& command : CliCommands()) {
        if (chosen == command.name) {
            return {&command, 0};
        }
    }
    return {nullptr, kUsageError};
}

}  // namespace updatedeck
