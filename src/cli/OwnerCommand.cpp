#include "OwnerCommand.h"

#include <cstdio>
#include <optional>

#include "CliDiscovery.h"
#include "app/CliTexts.h"
#include "app/Texts.h"
#include "net/UrlTable.h"
#include "soap/GsoapServiceClient.h"
#include "soap/SoapEndpoints.h"
#include "soap/SoapFailureReport.h"

namespace updatedeck {
namespace {

struct OwnerOptions {
    std::string serial;
    std::string endpoint;  // the user service's full URL; empty: from endpoint discovery
};

// Parses the words after "owner"; prints the reason and gives nothing when they are wrong.
std::optional<OwnerOptions> ParseOwnerOptions(const CliRun& run) {
    OwnerOptions options;
    const std::vector<std::string>& args = run.args;
    const std::string& appDir = run.context.session.appDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string* target = args[i] == "--serial"     ? &options.serial
                              : args[i] == "--endpoint" ? &options.endpoint
                                                        : nullptr;
        if (!target) {
            std::fprintf(stderr, "%s\n", CliText(appDir, "UnknownOption", args[i]).c_str());
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "%s\n", CliText(appDir, "MissingValue", args[i]).c_str());
            return std::nullopt;
        }
        *target = args[++i];
    }
    if (options.serial.empty()) {
        std::fprintf(stderr, "%s\n", CliText(appDir, "MissingValue", "--serial").c_str());
        return std::nullopt;
    }
    return options;
}

// The user service as the login worker reaches it: "api_z593" of the URL table that endpoint
// discovery loads, followed by the service path. --endpoint names another one instead.
SoapTarget OwnerTarget(CliRun& run, const OwnerOptions& options) {
    if (!options.endpoint.empty()) {
        return SoapTarget{options.endpoint, true};
    }
    const UrlTable& table = DiscoverProcessEndpoints(run);
    return UserInfoTarget([&table](const std::string& key) { return table.Value(key); });
}

void PrintOwner(const UserInfoResult& owner) {
    std::printf("code=%d\ncc=%s\nuserName=%s\nemail=%s\n", owner.code,
                owner.cc.value_or("").c_str(), owner.userName.value_or("").c_str(),
                owner.email.value_or("").c_str());
}

}  // namespace

int RunOwnerCommand(CliRun& run) {
    const auto options = ParseOwnerOptions(run);
    if (!options) {
        return 2;
    }
    const SoapTarget target = OwnerTarget(run, *options);
    const std::string& appDir = run.context.session.appDir;
    GsoapServiceClient client(MakeSoapSettings(run.context.settings, appDir));
    const auto result = client.GetUserInfoBySerialNo(target, {options->serial});
    if (!result.outcome.succeeded) {
        const NetFailureTexts texts =
            ReadNetFailureTexts(LanguageFile(appDir, MessageLanguage(appDir)));
        SoapFailureReport(result.outcome, SoapReportVariant::Login, texts, run.messages,
                          "UpdateDeck");
        return 1;
    }
    PrintOwner(result.value);
    return 0;
}

}  // namespace updatedeck
