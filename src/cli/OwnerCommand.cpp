#include "OwnerCommand.h"

#include <cstdio>
#include <optional>

#include "CliDiscovery.h"
#include "CliJson.h"
#include "app/CliTexts.h"
#include "app/TerminalSafe.h"
#include "app/Texts.h"
#include "net/UrlTable.h"
#include "soap/GsoapServiceClient.h"
#include "soap/SoapEndpoints.h"
#include "soap/SoapFailureReport.h"

namespace updatedeck {
namespace {

// The user service as the login worker reaches it: "api_z593" of the URL table that endpoint
// discovery loads, followed by the service path. --endpoint names another one instead.
SoapTarget OwnerTarget(CliRun& run, const CliOptions& options) {
    if (!options.endpoint.empty()) {
        return SoapTarget{options.endpoint, true};
    }
    const UrlTable& table = DiscoverProcessEndpoints(run);
    return UserInfoTarget([&table](const std::string& key) { return table.Value(key); });
}

void PrintOwner(const UserInfoResult& owner, bool json) {
    if (json) {
        // A field the answer lacks is null; the lines print it empty.
        const auto text = [](const std::optional<std::string>& value) {
            return value ? Json::Value(*value) : Json::Value(Json::nullValue);
        };
        Json::Value document(Json::objectValue);
        document["code"] = owner.code;
        document["cc"] = text(owner.cc);
        document["userName"] = text(owner.userName);
        document["email"] = text(owner.email);
        PrintJson(document);
        return;
    }
    std::printf("code=%d\ncc=%s\nuserName=%s\nemail=%s\n", owner.code,
                TerminalSafe(owner.cc.value_or("")).c_str(),
                TerminalSafe(owner.userName.value_or("")).c_str(),
                TerminalSafe(owner.email.value_or("")).c_str());
}

}  // namespace

int RunOwnerCommand(CliRun& run) {
    const CliOptions& options = run.options;
    const SoapTarget target = OwnerTarget(run, options);
    const std::string& appDir = run.context.session.appDir;
    GsoapServiceClient client(MakeSoapSettings(run.context.settings, appDir));
    const auto result = client.GetUserInfoBySerialNo(target, {options.signIn.serialText});
    if (!result.outcome.succeeded) {
        const NetFailureTexts texts =
            ReadNetFailureTexts(LanguageFile(appDir, run.session.language()));
        SoapFailureReport(result.outcome, SoapReportVariant::Login, texts, run.messages,
                          "UpdateDeck");
        return 1;
    }
    PrintOwner(result.value, options.json);
    return 0;
}

}  // namespace updatedeck
