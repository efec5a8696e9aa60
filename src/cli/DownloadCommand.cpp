#include "DownloadCommand.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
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
#include "download/ChosenRowsList.h"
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
        return row < static_cast<int>(rows.size()) ? rows[row][column] : std::string();
    }
    void SetCell(int row, int column, const std::string& text) override {
        list_.SetCell(row, column, text);
    }

  private:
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

int RunDownloadCommand(CliRun& run) {
    return DownloadRows(run, run.options, nullptr);
}

int DownloadRows(CliRun& run, const CliOptions& options,
                 const std::map<std::string, std::string>* onlyRows) {
    if (!options.device && options.card.empty()) {
        Fail(run, "MissingOption", "--card");
        return 2;
    }
    CliCatalogue catalogue;
    if (const int status = OpenCliCatalogue(run, options.signIn, options.variant, catalogue)) {
        return status;
    }
    SessionState& session = run.context.session;
    const LanguageTexts& texts = catalogue.opening->texts();
    std::unique_ptr<CliDevice> device;
    RunPreparationSteps steps;
    if (options.device) {
        device = std::make_unique<CliDevice>(run);
        steps.scannerSerial = [&device] { return ReadScannerSerial(*device); };
        steps.link = &device->link;
    } else {
        steps.offerCard = [&run, &texts, &options] {
            return OfferedCard(run, texts, options.card);
        };
        // Nobody can be asked here: the option is the user's word.
        steps.takeOverCard = [&run, &texts, &options](const CardOwnerClash& clash) {
            if (!options.takeOverCard) {
                run.messages.ShowMessage(texts.Format("Cli", "CardOfAnotherScanner",
                                                      {clash.cardSerial, clash.signedInSerial}),
                                         "");
            }
            return options.takeOverCard;
        };
    }
    const RunRequest request{.mode = device ? RunMode::Device : RunMode::Card,
                             .variant = catalogue.variant,
                             .combinationItems = catalogue.combination.items,
                             .serialText = SerialBoxText(catalogue.serialBox),
                             .languages = options.languages,
                             .combination = options.combination};
    const RunReadiness readiness =
        RunPreparation(session, texts, std::move(steps)).Prepare(request);
    if (!readiness.ready()) {
        return ShowRefusal(run, texts, *readiness.refused);
    }
    if (device) {
        session.deviceConnected = true;
    }

    RecordedRunList wholeList(catalogue.list);
    std::optional<ChosenRowsList> chosenList;
    if (onlyRows) {
        chosenList.emplace(wholeList, *onlyRows);
    }
    DownloadRunList& list = chosenList ? static_cast<DownloadRunList&>(*chosenList) : wholeList;
    TerminalRunUi ui(ReadRunProgressTexts(*catalogue.opening), run.messages.progressLine());
    RunFrontEnd frontEnd{.list = list, .ui = ui, .messages = run.messages};
    if (device) {
        frontEnd.scanner.emplace(RunScanner{device->link, device->ui});
    }
    const RunChoice choice{request.mode, request.serialText, readiness.variant};
    DownloadRunAssembly downloadRun(run.context, *catalogue.opening, choice, std::move(frontEnd));
    const DownloadRunOutcome outcome = downloadRun.Run();
    run.messages.progressLine().Break();
    for (const std::string& failure : outcome.failures) {
        std::fprintf(stderr, "%s\n", TerminalSafe(failure).c_str());
    }
    if (!outcome.firmwareFailure.empty()) {
        // After the window's message, which step of the upgrade failed and why.
        std::fprintf(stderr, "%s\n", TerminalSafe(outcome.firmwareFailure).c_str());
    }
    if (!onlyRows) {
        PrintOutcome(outcome, options.json);
    }
    // A list that a failed query left short installed less than the catalogue holds.
    return catalogue.load.ok() && outcome.everyPass && (!device || outcome.firmwareUpgraded) ? 0
                                                                                             : 1;
}

}  // namespace updatedeck
