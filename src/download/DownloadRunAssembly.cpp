#include "DownloadRunAssembly.h"

#include <cstdlib>
#include <memory>
#include <thread>

#include "app/InstalledLayout.h"
#include "app/SleepInhibitor.h"
#include "app/Texts.h"
#include "device/FirmwareUpgrade.h"
#include "net/CurlHttpTransport.h"
#include "net/UrlTable.h"
#include "storage/StorageLayout.h"

namespace updatedeck {

DownloadRunSetup MakeDownloadRunSetup(const AppContext& context, const CatalogueOpening& catalogue,
                                      const RunChoice& choice) {
    const SessionState& session = context.session;
    const UrlTable& urls = catalogue.urls();
    DownloadRunSetup setup;
    setup.mode = choice.mode;
    setup.appDir = session.appDir;
    setup.cardDrive = choice.mode == RunMode::Card ? session.cardDrive : std::string();
    setup.mountInfo = context.settings.device.mountInfo;
    setup.serialText = choice.serialText;
    setup.userId = session.userId;
    setup.token = session.token;
    setup.publicUrl = urls.Value("publicsoft_download");
    setup.diagUrl = urls.Value("downloaddiagsoftwsnew_action");
    setup.uiLanId = catalogue.uiLanId();
    setup.codePage = context.settings.text.codePage;
    setup.variant = choice.variant;
    setup.texts = ReadDownloadRunTexts(LanguageFile(session.appDir, catalogue.language()));
    setup.listFailures = catalogue.listShort().failures;
    return setup;
}

std::string PackageStoreFolderFor(const std::string& appDir) {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    const StartFolders start = ChooseStartFolders(CurrentStartEnvironment());
    const bool installed = start.installed && start.programDir == appDir;
    return PackageStoreFolder(appDir, installed, variable("XDG_CACHE_HOME"), variable("HOME"));
}

RunProgressTexts ReadRunProgressTexts(const CatalogueOpening& catalogue) {
    return RunProgressTexts::Read(LanguageFile(catalogue.appDir(), catalogue.language()));
}

DownloadRunAssembly::DownloadRunAssembly(const AppContext& context, CatalogueOpening& catalogue,
                                         const RunChoice& choice, RunFrontEnd frontEnd)
    : setup_(MakeDownloadRunSetup(context, catalogue, choice)),
      session_(context.session),
      httpOptions_(HttpOptionsFor(context)),
      storeMaxBytes_(context.settings.store.maxBytes),
      catalogue_(catalogue),
      frontEnd_(std::move(frontEnd)) {}

DownloadRunOutcome DownloadRunAssembly::Run() {
    std::unique_ptr<HttpTransport> ownTransport;
    HttpTransport* transport = frontEnd_.transport;
    if (!transport) {
        ownTransport = std::make_unique<CurlHttpTransport>(httpOptions_);
        transport = ownTransport.get();
    }
    auto pause = frontEnd_.pause;
    if (!pause) {
        pause = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
    }
    std::function<bool(bool)> upgrade;
    if (setup_.mode == RunMode::Device && frontEnd_.scanner) {
        upgrade = [this](bool announceSuccess) { return UpgradeScanner(announceSuccess); };
    }
    LogindSleepInhibitor sleep;
    InstallHistory history = InstallHistory::InAppDir(setup_.appDir);
    const VariantState variant = setup_.variant;
    CatalogueQueries& queries = catalogue_.queries();
    DownloadRunDeps deps{catalogue_.model(),
                         [&queries, &variant](const std::string& serial, int lanId) {
                             return queries.RefreshLanguageCatalogue(serial, lanId, variant);
                         },
                         frontEnd_.list,
                         frontEnd_.ui,
                         frontEnd_.messages,
                         *transport,
                         sleep,
                         pause,
                         upgrade,
                         &history};
    PackageStore store(PackageStoreFolderFor(setup_.appDir), storeMaxBytes_);
    deps.store = &store;
    DownloadRunOutcome outcome = DownloadRun(setup_, deps).Run();
    outcome.firmwareFailure = firmwareFailure_;
    return outcome;
}

bool DownloadRunAssembly::UpgradeScanner(bool announceSuccess) {
    FirmwareUpgrade upgrade(frontEnd_.scanner->link, frontEnd_.scanner->ui);
    upgrade.AnnounceSuccess(announceSuccess);
    const bool upgraded =
        upgrade.RunFirmwareUpgrade(session_, UpgradeFolders::InAppDir(session_.appDir));
    if (!upgraded) {
        firmwareFailure_ = upgrade.FailureText();
    }
    return upgraded;
}

}  // namespace updatedeck
