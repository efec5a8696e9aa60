#include "MainWindowDownload.h"

#include <QCoreApplication>

#include "CUsbSelectDiskDlg.h"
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

MainWindowDownload::MainWindowDownload(AppContext& context, const MainWindowParts& parts,
                                       DownloadWindowView& window, MainWindowDevice& device,
                                       CatalogueOpening& catalogue)
    : context_(context), parts_(parts), window_(window), device_(device), catalogue_(catalogue) {}

MainWindowDownload::~MainWindowDownload() {
    Stop();
}

// Every guard of a press is the preparation's; the window lends it the card chooser and the
// scanner's link, and shows its refusal.
void MainWindowDownload::Start() {
    if (!done_) {
        return;
    }
    const RunMode mode = context_.session.deviceConnected ? RunMode::Device : RunMode::Card;
    RunPreparationSteps steps;
    const LanguageTexts& texts = catalogue_.texts();
    if (mode == RunMode::Card) {
        steps.offerCard = [this] {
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
    if (!readiness.ready()) {
        if (!readiness.refused->reason.empty()) {
            parts_.messages->ShowMessage(readiness.refused->reason,
                                         texts.Get("UpdateDeckDlg", "MessageBoxHint"));
        }
        return;
    }
    StartRun({mode, request.serialText, readiness.variant});
}

bool MainWindowDownload::ChooseCard() {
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

void MainWindowDownload::StartRun(const RunChoice& choice) {
    const RunMode mode = choice.mode;
    if (thread_.joinable()) {
        thread_.join();  // the earlier run has ended; only its thread is left
    }
    runView_ = std::make_unique<QtDownloadRunView>(
        window_.list(), window_.progressBar(), window_.progressText(), window_.enabler(),
        *parts_.messages, ReadRunProgressTexts(catalogue_),
        AwayNotice{parts_.notifier, catalogue_.texts().Get("UpdateDeckDlg", "RunEndedNotice"),
                   catalogue_.texts().Get("UpdateDeckDlg", "RunEndedNoticeText")});
    if (mode == RunMode::Card) {
        runView_->OfferEject({parts_.ejector, context_.session.cardDrive,
                              catalogue_.texts().Get("UpdateDeckDlg", "EjectCard"),
                              catalogue_.texts().Get("UpdateDeckDlg", "EjectFailed")});
    }
    RunFrontEnd frontEnd{.list = *runView_, .ui = *runView_, .messages = *runView_};
    if (mode == RunMode::Device) {
        // The upgrade's messages go through the run's view, in order with the run's own.
        frontEnd.scanner.emplace(RunScanner{
            device_.link(), DeviceUi{*runView_, *runView_, window_.enabler(), device_.ui().texts}});
    }
    frontEnd.transport = parts_.transport;
    run_ = std::make_unique<DownloadRunAssembly>(context_, catalogue_, choice, std::move(frontEnd));
    window_.enabler().SetControlsEnabled(false);
    done_ = false;
    thread_ = std::jthread([this, mode] {
        run_->Run();
        done_ = true;
        QMetaObject::invokeMethod(
            &window_.widget(),
            [this, mode] {
                runView_->RunFinished();
                window_.RunEnded(mode == RunMode::Device);
            },
            Qt::QueuedConnection);
    });
}

void MainWindowDownload::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    // The run may be waiting for the window's thread to set a cell or show a message.
    while (!done_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    thread_.join();
}

}  // namespace updatedeck
