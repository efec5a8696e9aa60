#include <curl/curl.h>

#include <cstdio>
#include <string_view>

#include "CliCommand.h"
#include "app/AppOptions.h"
#include "app/CliTexts.h"
#include "app/TextCodec.h"

namespace updatedeck {
namespace {

void PrintUsage() {
    std::puts(
        "Usage: updatedeck-cli [--app-dir DIR] COMMAND [ARGS]\n"
        "\n"
        "The headless front-end of UpdateDeck.\n"
        "\n"
        "Options:\n"
        "  --app-dir DIR        use DIR as the program folder (languages, settings, data)\n"
        "  -h, --help           show this help\n"
        "\n"
        "Commands:");
    for (const CliCommand& command : CliCommands()) {
        std::printf("  %s\n", command.usage);
    }
}

const CliCommand* FindCommand(std::string_view name) {
    for (const CliCommand& command : CliCommands()) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

int Run(int argc, const char* const argv[]) {
    const AppOptions options = ParseAppOptions(argc, argv);
    if (options.errorKind != AppOptions::Error::None) {
        std::fprintf(stderr, "%s\n", OptionErrorText(options).c_str());
        return 2;
    }
    if (options.help || options.rest.empty()) {
        PrintUsage();
        return options.help ? 0 : 2;
    }
    const std::string& word = options.rest.front();
    const CliCommand* command = FindCommand(word);
    if (!command) {
        const char* key = word.starts_with("-") ? "UnknownOption" : "UnknownCommand";
        std::fprintf(stderr, "%s\n", CliText(options.appDir, key, word).c_str());
        return 2;
    }
    AppContext context;
    context.session.appDir = options.appDir;
    context.settings = LoadAppSettings(options.appDir);
    SetAnsiCodePage(context.settings.text.codePage);
    CliMessageSink messages;
    CliRun run{context, messages, {options.rest.begin() + 1, options.rest.end()}};
    return command->run(run);
}

}  // namespace
}  // namespace updatedeck

int main(int argc, char** argv) {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fputs("network library initialisation failed\n", stderr);
        return 1;
    }
    const int status = updatedeck::Run(argc, argv);
    curl_global_cleanup();
    return status;
}
