/*
 * Runs a download or a card repair on one worker thread while the window stays responsive. Start
 * prepares a press and hands it to StartRun; StartRepair sets up a repair of the chosen card. Both
 * build their view and run as members, disable the controls and go through StartThread, which does
 * the work on the worker and queues the ending to the window's thread. done_ keeps a second run
 * from starting, and Stop waits for the worker before the members it uses are destroyed.
 */
#include "MainWindowDownload.h"

#include <QCoreApplication>
#include <set>

#include "CUsbSelectDiskDlg.h"
#include "DamagedMarks.h"
#include "MainWindowDevice.h"
#include "MainWindowParts.h"
#include "QtDownloadRunView.h"
#include "app/AppContext.h"
#include "app/ControlsEnabler.h"
#include "app/Texts.h"
#include "catalogue/CatalogueOpening.h"
#include "download/RunPreparation.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {
namespace {

// A repair's download shows its problems as a Download's do; its success box is left out, as
// the repair's own report of the card, checked again, follows it.
class RepairRunMessages : public MessageSink {
  public:
    explicit RepairRunMessages(MessageSink& messages) : messages_(messages) {}
    void ShowMessage(const std::string& text, const std::string& title) override {
        messages_.ShowMessage(text, title);
    }
    // Dropped without a trace, so whatever must reach the user during a repair has to come through
    // one of the other three calls.
    void ShowInformation(const std::string&, const std::string&) override {}
    void ShowConnectionFailure(const std::string& text, const std::string& title) override {
        messages_.ShowConnectionFailure(text, title);
    }
    bool AskYesNo(const std::string& text, const std::string& title) override {
        return messages_.AskYesNo(text, title);
    }

  private:
    MessageSink& messages_;
};

}  // namespace

MainWindowDownload::MainWindowDownload(AppContext& context, const MainWindowParts& parts,
                                       DownloadWindowView& window, MainWindowDevice& device,
                                       CatalogueOpening& catalogue)
    : context_(context), parts_(parts), window_(window), device_(device), catalogue_(catalogue) {}

// The worker uses run_, repair_ and runView_ through this object, so it has to be joined before
// any member goes.
MainWindowDownload::~MainWindowDownload() {
    Stop();
}

// Every guard of a press is the preparation's; the window lends it the card chooser and the
// scanner's link, and shows its refusal.
void MainWindowDownload::Start() {
    if (!done_) {
        return;
    }
    // A connected scanner decides the mode: with one the run goes to the device, without one to a
    // card. The steps filled in below differ accordingly, and the other mode's stay unset.
    const RunMode mode = context_.session.deviceConnected ? RunMode::Device : RunMode::Card;
    RunPreparationSteps steps;
    const LanguageTexts& texts = catalogue_.texts();
    if (mode == RunMode::Card) {
        steps.offerCard = [this] {
            // A cancelled chooser gives an offer with an empty drive, so a card left in the
            // session from an earlier press is not taken by mistake.
            return CardOffer{ChooseCard() ? context_.session.cardDrive : ""};
        };
        steps.takeOverCard = [this, &texts](const CardOwnerClash& clash) {
            return parts_.messages->AskYesNo(texts.Format("UpdateDeckDlg", "TakeOverCard",
                                                          {clash.cardSerial, clash.signedInSerial}),
                                             texts.Get("UpdateDeckDlg", "MessageBoxHint"));
        };
    } else {
        steps.scannerSerial = [this] { return window_.DeviceSerialNo(); };
        steps.link = &device_.link();
        steps.blocking = [this](const std::function<void()>& work) { window_.RunBusy(work); };
    }
    const RunRequest request{.mode = mode,
                             .variant = window_.variant().CurrentVariant(),
                             .serialText = window_.SerialText()};
    const RunReadiness readiness =
        RunPreparation(context_.session, texts, std::move(steps)).Prepare(request);
    // A refusal without a reason ends the press silently; only one with a text gets a message box.
    if (!readiness.ready()) {
        if (!readiness.refused->reason.empty()) {
            parts_.messages->ShowMessage(readiness.refused->reason,
                                         texts.Get("UpdateDeckDlg", "MessageBoxHint"));
        }
        return;
    }
    // The run takes the variant the preparation settled on, not the one in the request.
    StartRun({mode, request.serialText, readiness.variant});
}

bool MainWindowDownload::ChooseCard() {
    // Declared outside the branch because the chooser keeps working with the list until exec
    // returns.
    std::unique_ptr<DriveList> ownDrives;
    const DriveList* drives = parts_.drives;
    if (!drives) {
        ownDrives = std::make_unique<SystemDriveList>(context_.settings.device);
        drives = ownDrives.get();
    }
    CUsbSelectDiskDlg chooser(context_.session, catalogue_.language(), *drives, parts_.messages,
                              &window_.widget());
    chooser.Open();
    return chooser.exec() == QDialog::Accepted && !context_.session.cardDrive.empty();
}

std::unique_ptr<QtDownloadRunView> MainWindowDownload::MakeRunView(ControlsEnabler& controls,
                                                                   MessageSink& messages) const {
    const LanguageTexts& texts = catalogue_.texts();
    return std::make_unique<QtDownloadRunView>(
        window_.list(), window_.progressBar(), window_.progressText(), controls, messages,
        ReadRunProgressTexts(catalogue_),
        AwayNotice{parts_.notifier, texts.Get("UpdateDeckDlg", "RunEndedNotice"),
                   texts.Get("UpdateDeckDlg", "RunEndedNoticeText")});
}

void MainWindowDownload::StartRun(const RunChoice& choice) {
    const RunMode mode = choice.mode;
    // A finished thread stays joinable until it is joined. Joining here, before runView_ and run_
    // are replaced, keeps the old thread from outliving the objects it used.
    if (thread_.joinable()) {
        thread_.join();  // the earlier run has ended; only its thread is left
    }
    runView_ = MakeRunView(window_.enabler(), *parts_.messages);
    if (mode == RunMode::Card) {
        const LanguageTexts& texts = catalogue_.texts();
        runView_->OfferEject({parts_.ejector, context_.session.cardDrive,
                              texts.Get("UpdateDeckDlg", "EjectCard"),
                              texts.Get("UpdateDeckDlg", "EjectFailed"),
                              texts.Get("UpdateDeckDlg", "EjectingCard")});
    }
    // One view plays all three parts, so rows, progress and messages of a run pass through the
    // same object. It is held in runView_ because the front end outlives this call.
    RunFrontEnd frontEnd{.list = *runView_, .ui = *runView_, .messages = *runView_};
    if (mode == RunMode::Device) {
        // The upgrade's messages go through the run's view, in order with the run's own.
        frontEnd.scanner.emplace(RunScanner{
            device_.link(), DeviceUi{*runView_, *runView_, window_.enabler(), device_.ui().texts}});
    }
    frontEnd.transport = parts_.transport;
    run_ = std::make_unique<DownloadRunAssembly>(context_, catalogue_, choice, std::move(frontEnd));
    window_.enabler().SetControlsEnabled(false);
    // The worker writes runOutcome_ and the ending reads it. The ending is queued only after the
    // work returns, so the two never touch it at once.
    StartThread(
        mode == RunMode::Device, [this] { runOutcome_ = run_->Run(); },
        [this] {
            // What the card check found damaged and the run installed again is mended.
            std::set<std::string> installed;
            for (const InstalledRow& row : runOutcome_.installed) {
                installed.insert(row.name);
            }
            DamagedMarks(*window_.list()).Clear(installed);
        });
}

void MainWindowDownload::StartRepair(const CardContentReport& before,
                                     std::function<void(const CardRepairRunOutcome&)> ended) {
    if (!done_) {
        return;
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    // Made before the view, which is given a reference to it, and kept as a member for as long as
    // the repair may show something.
    repairMessages_ = std::make_unique<RepairRunMessages>(*parts_.messages);
    // The repair enables the controls once the card has been checked again, not when its
    // download ends.
    runView_ = MakeRunView(repairHoldsControls_, *repairMessages_);
    // The repair is given this copy of the context instead of context_; it is a member because the
    // worker needs it after this call has returned.
    repairContext_ = std::make_unique<AppContext>(context_);
    // The variant and serial text are read from the window here, on its own thread, and captured
    // by value below. The repair's download thus uses the choice as it stood when the repair
    // began.
    const RunRequest request{.mode = RunMode::Card,
                             .variant = window_.variant().CurrentVariant(),
                             .serialText = window_.SerialText()};
    CardRepairRunParts parts;
    parts.openDownload = [this, request](const std::string&) { return RepairDownload(request); };
    parts.signedInSerial = repairContext_->session.serialNo;
    repair_ = std::make_unique<CardRepairRun>(*repairContext_, repairContext_->session.cardDrive,
                                              std::move(parts));
    window_.enabler().SetControlsEnabled(false);
    // The report is copied into the work, since the caller's may be gone before the worker reads
    // it.
    StartThread(
        false, [this, before] { repairOutcome_ = repair_->Run(before); },
        [this, ended = std::move(ended)] {
            // The controls come back before the callback, so whatever it shows or starts finds the
            // window enabled.
            window_.enabler().SetControlsEnabled(true);
            ended(repairOutcome_);
        });
}

// The card is the one the check read, so no chooser opens.
std::optional<RowsDownloadStart> MainWindowDownload::RepairDownload(const RunRequest& request) {
    RunPreparationSteps steps;
    steps.offerCard = [drive = repairContext_->session.cardDrive] { return CardOffer{drive}; };
    // A clash over the card's owner is declined without asking, unlike in Start, where the user
    // decides.
    steps.takeOverCard = [](const CardOwnerClash&) { return false; };
    RunFrontEnd frontEnd{.list = *runView_, .ui = *runView_, .messages = *runView_};
    frontEnd.transport = parts_.transport;
    return RowsDownloadStart{.catalogue = catalogue_,
                             .load = catalogue_.listShort(),
                             .request = request,
                             .steps = std::move(steps),
                             .frontEnd = std::move(frontEnd)};
}

void MainWindowDownload::StartThread(bool scannerRun, std::function<void()> work,
                                     std::function<void()> ended) {
    // Set before the thread exists: set afterwards, it could overwrite the true of a very short
    // run, and Stop would then wait forever.
    done_ = false;
    thread_ = std::jthread([this, scannerRun, work = std::move(work), ended = std::move(ended)] {
        work();
        done_ = true;
        // Queued, so the worker does not wait for the window. The view finishes first, then the
        // window hears of the end, and the caller's own ending comes last, when it can rely on
        // both.
        QMetaObject::invokeMethod(
            &window_.widget(),
            [this, scannerRun, ended] {
                runView_->RunFinished();
                window_.RunEnded(scannerRun);
                ended();
            },
            Qt::QueuedConnection);
    });
}

// Waits for the work to end by itself rather than cancelling it. Without a started thread, or
// after an earlier join, there is nothing to wait for.
void MainWindowDownload::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    // The run may be waiting for the window's thread to set a cell or show a message.
    while (!done_) {
        // Joining straight away would deadlock with a worker that waits for this thread, so events
        // are handled, for up to 10 ms a round, until done_ is set.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    thread_.join();
}

}  // namespace updatedeck
