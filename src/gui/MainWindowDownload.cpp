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
#include "download/CardRunPreparation.h"
#include "download/DeviceRunPreparation.h"
#include "download/DownloadLanguages.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {

MainWindowDownload::MainWindowDownload(AppContext& context, const MainWindowParts& parts,
                                       DownloadWindowView& window, MainWindowDevice& device,
                                       CatalogueOpening& catalogue)
    : context_(context), parts_(parts), window_(window), device_(device), catalogue_(catalogue) {}

MainWindowDownload::~MainWindowDownload() {
    Stop();
}

void MainWindowDownload::Start() {
    if (!done_ || !LanguageChosen()) {
        return;
    }
    if (context_.session.deviceConnected) {
        StartDeviceDownload();
    } else {
        StartCardDownload();
    }
}

// A run without a language would install nothing and still report success.
bool MainWindowDownload::LanguageChosen() const {
    if (RunHasLanguage(window_.variant().CurrentVariant(), !context_.session.deviceConnected)) {
        return true;
    }
    const LanguageTexts& texts = catalogue_.texts();
    parts_.messages->ShowMessage(texts.Get("UpdateDeckDlg", "NoLanguageChosen"),
                                 texts.Get("UpdateDeckDlg", "MessageBoxHint"));
    return false;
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

void MainWindowDownload::StartCardDownload() {
    if (!ChooseCard() || !PrepareCardRun(context_.session, catalogue_.texts(), *parts_.messages)) {
        return;
    }
    StartRun(RunMode::Card);
}

void MainWindowDownload::StartDeviceDownload() {
    ClearEarlierRunFiles(context_.session.appDir);
    const std::string serialText = window_.SerialText();
    const std::string deviceSerialNo = window_.DeviceSerialNo();
    DeviceRunCheck check = DeviceRunCheck::NoLink;
    window_.RunBusy([&] { check = PrepareDeviceRun(device_.link(), deviceSerialNo, serialText); });
    if (check == DeviceRunCheck::Ready) {
        StartRun(RunMode::Device);
    }
}

RunChoice MainWindowDownload::Choice(RunMode mode) const {
    return {mode, window_.SerialText(), window_.variant().CurrentVariant()};
}

void MainWindowDownload::StartRun(RunMode mode) {
    if (thread_.joinable()) {
        thread_.join();  // the earlier run has ended; only its thread is left
    }
    runView_ = std::make_unique<QtDownloadRunView>(
        window_.list(), window_.progressBar(), window_.progressText(), window_.enabler(),
        *parts_.messages, ReadRunProgressTexts(catalogue_));
    RunFrontEnd frontEnd{.list = *runView_, .ui = *runView_, .messages = *runView_};
    if (mode == RunMode::Device) {
        // The upgrade's messages go through the run's view, in order with the run's own.
        frontEnd.scanner.emplace(RunScanner{
            device_.link(), DeviceUi{*runView_, *runView_, window_.enabler(), device_.ui().texts}});
    }
    frontEnd.transport = parts_.transport;
    run_ = std::make_unique<DownloadRunAssembly>(context_, catalogue_, Choice(mode),
                                                 std::move(frontEnd));
    window_.enabler().SetControlsEnabled(false);
    done_ = false;
    thread_ = std::jthread([this, mode] {
        run_->Run();
        done_ = true;
        QMetaObject::invokeMethod(
            &window_.widget(), [this, mode] { window_.RunEnded(mode == RunMode::Device); },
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
