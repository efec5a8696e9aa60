#include "DownloadCommand.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "CatalogueCommand.h"
#include "CliDevice.h"
#include "CliField.h"
#include "CliJson.h"
#include "app/CliTexts.h"
#include "app/TerminalSafe.h"
#include "app/Texts.h"
#include "device/DeviceCommands.h"
#include "download/CardRunPreparation.h"
#include "download/DeviceRunPreparation.h"
#include "download/DownloadLanguages.h"
#include "download/DownloadRun.h"
#include "download/DownloadRunAssembly.h"
#include "download/RunPreparation.h"
#include "download/RunProgressText.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {
namespace {

bool Fail(const CliRun& run, const char* key, const std::string& detail) {
    run.messages.ShowMessage(CliText(run.context.session.appDir, key, detail), "");
    return false;
}

// The list of the command line as the run reads and writes it.
class RecordedRunList : public DownloadRunList {
  public:
    explicit RecordedRunList(RecordedList& list) : list_(list) {}
    int RowCount() override { return list_.RowCount(); }
    std::string Cell(int row, int column) override {
        const auto rows = list_.rows();
        // A row past the end reads as empty text. Only that end is tested, so callers must pass a
        // row of 0 or more and a column the row has.
        return row < static_cast<int>(rows.size()) ? rows[row][column] : std::string();
    }
    void SetCell(int row, int column, const std::string& text) override {
        list_.SetCell(row, column, text);
    }

  private:
    // Not owned: what the run writes lands in the catalogue's own list, which must outlive this
    // adapter.
    RecordedList& list_;
};

// The progress line of the window, on standard error's progress line.
class TerminalRunUi : public DownloadRunUi {
  public:
    TerminalRunUi(RunProgressTexts texts, ProgressLine& line)
        : texts_(std::move(texts)), line_(line) {}
    void SetControlsEnabled(bool) override {}
    void ShowProgress(const RunProgress& progress) override {
        line_.Show(TerminalSafe(FormatRunProgress(progress, texts_)));
    }

  private:
    RunProgressTexts texts_;
    ProgressLine& line_;
};

// The card chooser offers the removable drives only; another folder is refused with its message.
CardOffer OfferedCard(CliRun& run, const LanguageTexts& texts, const std::string& card) {
    const auto& device = run.context.settings.device;
    const DriveListResult drives = FindRemovableDrives(device.mountInfo, device.sysRoot);
    if (std::find(drives.drives.begin(), drives.drives.end(), card) != drives.drives.end()) {
        return {card, {}};
    }
    return {{}, texts.Get("UpdateDeck", "InsertTFCard")};
}

// The failures were shown on standard error as they came; the document repeats them.
void PrintOutcome(const DownloadRunOutcome& outcome, bool json) {
    if (!json) {
        for (const InstalledRow& row : outcome.installed) {
            std::printf("installed\t%s\t%s\n", CliField(row.name).c_str(),
                        CliField(row.version).c_str());
        }
        for (const NotInstalledRow& row : outcome.notInstalled) {
            std::printf("not installed\t%s\t%s\t%d\n", CliField(row.name).c_str(),
                        CliField(row.version).c_str(), row.lanId);
        }
        return;
    }
    Json::Value document(Json::objectValue);
    document["installed"] = Json::Value(Json::arrayValue);
    for (const InstalledRow& row : outcome.installed) {
        Json::Value entry(Json::objectValue);
        entry["name"] = row.name;
        entry["version"] = row.version;
        document["installed"].append(entry);
    }
    document["notInstalled"] = Json::Value(Json::arrayValue);
    for (const NotInstalledRow& row : outcome.notInstalled) {
        Json::Value entry(Json::objectValue);
        entry["name"] = row.name;
        entry["version"] = row.version;
        entry["lanId"] = row.lanId;
        document["notInstalled"].append(entry);
    }
    document["otherVersions"] = Json::Value(Json::arrayValue);
    for (const VersionSwap& swap : outcome.otherVersions) {
        Json::Value entry(Json::objectValue);
        entry["name"] = swap.name;
        entry["chosen"] = swap.chosen;
        entry["installed"] = swap.installed;
        entry["lanId"] = swap.lanId;
        document["otherVersions"].append(entry);
    }
    document["failures"] = Json::Value(Json::arrayValue);
    for (const std::string& failure : outcome.failures) {
        document["failures"].append(failure);
    }
    document["failedQueries"] = FailedQueriesJson(outcome.catalogueFailures);
    document["everyPass"] = outcome.everyPass;
    if (!outcome.firmwareFailure.empty()) {
        document["firmwareFailure"] = outcome.firmwareFailure;
    }
    PrintJson(document);
}

// The scanner's serial number, read as the main window reads it when it opens; nothing when the
// port is known but cannot be opened (the port message has been shown).
std::optional<std::string> ReadScannerSerial(CliDevice& device) {
    const bool portKnown = !device.link.PortName().empty();
    if (portKnown && !device.link.OpenDeviceLink()) {
        return std::nullopt;
    }
    const auto identity = portKnown ? ReadDeviceIdentity(device.link) : std::nullopt;
    return identity ? identity->sn : std::string();
}

// A usage error goes out as the parser's do; a refused run as the window's message would.
int ShowRefusal(CliRun& run, const LanguageTexts& texts, const RunRefusal& refusal) {
    if (refusal.reason.empty()) {
        return refusal.status;
    }
    if (refusal.status == 2) {
        run.messages.ShowMessage(refusal.reason, "");
    } else {
        run.messages.ShowMessage(refusal.reason, texts.Get("UpdateDeckDlg", "MessageBoxHint"));
    }
    return refusal.status;
}

}  // namespace

CliDownload::CliDownload() = default;
CliDownload::~CliDownload() = default;

int RunDownloadCommand(CliRun& run) {
    CliDownload download;
    if (const int status = OpenCliDownload(run, run.options, download)) {
        return status;
    }
    const RowsDownloadOutcome outcome =
        DownloadRows(run.context, std::move(*download.start), nullptr);
    const int status = ShowDownloadEnd(run, download, outcome);
    if (!outcome.refused) {
        PrintOutcome(outcome.run, run.options.json);
    }
    return status;
}

int OpenCliDownload(CliRun& run, const CliOptions& options, CliDownload& out) {
    if (!options.device && options.card.empty()) {
        Fail(run, "MissingOption", "--card");
        return 2;
    }
    CliCatalogue& catalogue = out.catalogue;
    if (const int status = OpenCliCatalogue(run, options.signIn, options.variant, catalogue)) {
        return status;
    }
    const LanguageTexts& texts = catalogue.opening->texts();
    RunPreparationSteps steps;
    if (options.device) {
        out.device = std::make_unique<CliDevice>(run);
        CliDevice& device = *out.device;
        steps.scannerSerial = [&device] { return ReadScannerSerial(device); };
        steps.link = &device.link;
    } else {
        steps.offerCard = [&run, &texts, card = options.card] {
            return OfferedCard(run, texts, card);
        };
        // Nobody can be asked here: the option is the user's word.
        steps.takeOverCard = [&run, &texts,
                              takeOver = options.takeOverCard](const CardOwnerClash& clash) {
            if (!takeOver) {
                run.messages.ShowMessage(texts.Format("Cli", "CardOfAnotherScanner",
                                                      {clash.cardSerial, clash.signedInSerial}),
                                         "");
            }
            return takeOver;
        };
    }
    out.list = std::make_unique<RecordedRunList>(catalogue.list);
    out.ui = std::make_unique<TerminalRunUi>(ReadRunProgressTexts(*catalogue.opening),
                                             run.messages.progressLine());
    RunFrontEnd frontEnd{.list = *out.list, .ui = *out.ui, .messages = run.messages};
    if (out.device) {
        frontEnd.scanner.emplace(RunScanner{out.device->link, out.device->ui});
    }
    out.start.emplace(
        RowsDownloadStart{.catalogue = *catalogue.opening,
                          .load = catalogue.load,
                          .request = {.mode = out.device ? RunMode::Device : RunMode::Card,
                                      .variant = catalogue.variant,
                                      .combinationItems = catalogue.combination.items,
                                      .serialText = SerialBoxText(catalogue.serialBox),
                                      .languages = options.languages,
                                      .combination = options.combination},
                          .steps = std::move(steps),
                          .frontEnd = std::move(frontEnd)});
    return 0;
}

int ShowDownloadEnd(CliRun& run, const CliDownload& download, const RowsDownloadOutcome& outcome) {
    if (outcome.refused) {
        return ShowRefusal(run, download.catalogue.opening->texts(), *outcome.refused);
    }
    run.messages.progressLine().Break();
    for (const std::string& failure : outcome.run.failures) {
        std::fprintf(stderr, "%s\n", TerminalSafe(failure).c_str());
    }
    if (!outcome.run.firmwareFailure.empty()) {
        // After the window's message, which step of the upgrade failed and why.
        std::fprintf(stderr, "%s\n", TerminalSafe(outcome.run.firmwareFailure).c_str());
    }
    return outcome.Complete(download.catalogue.load) ? 0 : 1;
}

}  // namespace updatedeck
