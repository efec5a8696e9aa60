#include <curl/curl.h>
#include <CLI/CLI.hpp>

#include <cstdio>

#include "CliJson.h"
#include "CliParser.h"
#include "app/AppOptions.h"
#include "app/CliTexts.h"
#include "app/TextCodec.h"
#include "net/CurlHandlePool.h"

namespace updatedeck {
namespace {

int Run(int argc, const char* const argv[]) {
    const AppOptions appOptions = ParseAppOptions(argc, argv);
    if (appOptions.errorKind != AppOptions::Error::None) {
        std::fprintf(stderr, "%s\n", OptionErrorText(appOptions).c_str());
        return 2;
    }
    CliOptions options;
    CLI::App app;
    DefineCommandLine(app, options);
    const CliParse parsed = ParseCommandLine(app, argc, argv, appOptions.appDir);
    if (!parsed.command) {
        return parsed.status;
    }
    UpdateSession session(appOptions.appDir);
    session.LoadSettings();
    CliMessageSink messages(stderr, CliText(appOptions.appDir, "DoctorHint"));
    CliRun run{session, session.context(), messages, options};
    const int status = parsed.command->run(run);
    messages.progressLine().Break();
    if (options.json && !JsonDocumentPrinted()) {
        PrintJson(FailureDocument(status, messages.shown()));
    }
    return status;
}

}  // namespace
}  // namespace updatedeck

int main(int argc, char** argv) {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fputs("network library initialisation failed\n", stderr);
        return 1;
    }
    const int status = updatedeck::Run(argc, argv);
    updatedeck::CurlHandlePool::Process().CloseIdle();
    curl_global_cleanup();
    return status;
}
