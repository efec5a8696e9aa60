#include "CUpdateDeckDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "AppIcon.h"
#include "BlockingWork.h"
#include "CAboutDlg.h"
#include "CComboListCtrl.h"
#include "CInPlaceCombo.h"
#include "CInPlaceEdit.h"
#include "CSystemCheckDlg.h"
#include "ComboBoxAccessible.h"
#include "DeviceChangeWatch.h"
#include "InitCover.h"
#include "MainWindowCardCheck.h"
#include "MainWindowDevice.h"
#include "MainWindowDownload.h"
#include "QtCatalogueList.h"
#include "QtMessageSink.h"
#include "QtText.h"
#include "QtTranslations.h"
#include "app/AtomicFile.h"
#include "catalogue/CatalogueOpening.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/CatalogueStart.h"
#include "catalogue/SerialBox.h"
#include "session/UpdateSession.h"

namespace updatedeck {

CUpdateDeckDlg::CUpdateDeckDlg(UpdateSession& session, MainWindowParts parts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      session_(session),
      context_(session.context()),
      parts_(std::move(parts)),
      views_(*this, controls_, state_) {
    setObjectName("CUpdateDeckDlg");
    setWindowIcon(AppIcon());
    // The smallest size is the layout's; larger sizes give the list the room.
    setMinimumSize(MainWindowControls::LayoutSize());
    resize(MainWindowControls::LayoutSize());
    if (!parts_.messages) {
        ownMessages_ = std::make_unique<QtMessageSink>(this);
        parts_.messages = ownMessages_.get();
    }
    if (!parts_.notifier) {
        ownNotifier_ = std::make_unique<SessionBusNotifier>();
        parts_.notifier = ownNotifier_.get();
    }
    if (!parts_.ejector) {
        ownEjector_ = std::make_unique<UDisksCardEjector>(context_.settings.device.mountInfo);
        parts_.ejector = ownEjector_.get();
    }
    if (!parts_.exitProcess) {
        parts_.exitProcess = [](int status) { ExitBetweenWrites(status); };
    }
    controls_.Build(*this);
    controls_.Place();
    WireControls();
    qApp->installEventFilter(this);
}

CUpdateDeckDlg::~CUpdateDeckDlg() {
    qApp->removeEventFilter(this);
    if (download_) {
        download_->Stop();
    }
    StopPrefetch();
}

void CUpdateDeckDlg::WireControls() {
    const MainWindowControls& c = controls_;
    connect(c.list, &CComboListCtrl::choicesRequested, this, &CUpdateDeckDlg::FillChoices,
            Qt::DirectConnection);
    // The count label shows the engine's count of the rows the list holds.
    listOutput_ = std::make_unique<QtCatalogueList>(c.list, c.countLabel);
    connect(c.radioGroup, &QButtonGroup::buttonClicked, this, &CUpdateDeckDlg::variantClicked);
    connect(c.combinationBox, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { state_.SetCombinationText(ToStdString(text)); });
    for (const auto& [lanId, box] : c.languageBoxes) {
        connect(box, &QCheckBox::toggled, this, [this, id = std::to_string(lanId)](bool checked) {
            state_.SetLanguageChosen(id, checked);
        });
    }
    connect(c.downloadButton, &QPushButton::clicked, this, &CUpdateDeckDlg::StartDownload);
    connect(c.quitButton, &QPushButton::clicked, this, &CUpdateDeckDlg::Quit);
    connect(c.about, &QAction::triggered, this, &CUpdateDeckDlg::showAboutBox);
    connect(c.systemCheck, &QAction::triggered, this, &CUpdateDeckDlg::showSystemCheck);
    connect(c.checkCardAction, &QAction::triggered, this, &CUpdateDeckDlg::checkCard);
    connect(c.deviceTimer, &QTimer::timeout, this, &CUpdateDeckDlg::checkDevice);
}

void CUpdateDeckDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    controls_.Place();
}

CatalogueModel& CUpdateDeckDlg::model() {
    return catalogue_->model();
}

bool CUpdateDeckDlg::downloading() const {
    return download_ && download_->running();
}

void CUpdateDeckDlg::Open() {
    catalogue_ = std::make_unique<CatalogueOpening>(
        context_.session, context_.settings, session_.urls(), session_.language(),
        CatalogueOpeningParts{*parts_.messages, parts_.soap, parts_.historiesInFlight});
    ApplyTexts();
    if (!InitialLoad()) {
        return;
    }
    if (parts_.prefetch) {
        StartPrefetch();
    }
    if (parts_.watchDevices) {
        auto* watch = new DeviceChangeWatch(context_.settings.device, this);
        connect(watch, &DeviceChangeWatch::changed, this, &CUpdateDeckDlg::deviceChanged);
    }
}

void CUpdateDeckDlg::ApplyTexts() {
    const LanguageTexts& texts = catalogue_->texts();
    UseQtTranslations(catalogue_->language());
    controls_.ApplyTexts(texts);
    if (ownMessages_) {
        ownMessages_->OfferSystemCheck(ToQString(texts.Get("Doctor", "OfferButton")),
                                       [this] { showSystemCheck(); });
    }
}

// A version list ends with a comma, so its last piece is empty: offered, it would let a user
// blank the version a run installs.
void CUpdateDeckDlg::FillChoices(int row, QStringList& choices) {
    if (catalogue_) {
        for (const std::string& choice : catalogue_->queries().VersionChoices(row)) {
            if (!choice.empty()) {
                choices << ToQString(choice);
            }
        }
    }
}

void CUpdateDeckDlg::ApplyVariantLayout(const CatalogueStartResult& start) {
    state_.SetLayout(start.layout.kind);
    controls_.ApplyLayout(start.layout);
    // The radio is checked also when it is hidden.
    controls_.radio(start.variant.checkedRadio)->setChecked(true);
    state_.CheckRadio(start.variant.checkedRadio);
    controls_.FillCombinationBox(start.combination);
    // Ticking a box adds its language to the selection, as a click would.
    for (const std::string& lanId : start.variant.languageSelection) {
        if (QCheckBox* box = controls_.languageCheckBox(std::stoi(lanId))) {
            box->setChecked(true);
        }
    }
}

void CUpdateDeckDlg::FillCombinationBox() {
    controls_.FillCombinationBox(catalogue_->Combination(catalogue_->model().obdMode()));
}

void CUpdateDeckDlg::variantClicked(QAbstractButton* button) {
    const auto id = static_cast<VariantRadio>(button->objectName().toInt());
    controls_.list->setRowCount(0);
    catalogue_->model().SetObdMode(IsObdRadio(id));
    state_.CheckRadio(id);
    FillCombinationBox();
    const VariantState variant = state_.CurrentVariant();
    const std::string serial = context_.session.serialNo;
    const SignedInTarget target = InstalledTarget();
    views_.RunBusy([this, serial, variant, target] { ListLoadOnWorker(serial, variant, target); });
}

void CUpdateDeckDlg::ListLoadOnWorker(const std::string& serial, const VariantState& variant,
                                      const SignedInTarget& target) {
    catalogue_->LoadList(serial, variant, {*listOutput_, *listOutput_}, target);
}

// Read on the window's thread: the session and the device state belong to it.
SignedInTarget CUpdateDeckDlg::InstalledTarget() const {
    SignedInTarget target = SignedInTargetOf(context_.session);
    // The window's own device checks know the scanner on the cable now; the one the login
    // found may have been swapped for another since.
    const std::string& deviceSerialNo = state_.device().deviceSerialNo;
    if (!target.deviceSerial.empty() && !deviceSerialNo.empty()) {
        target.deviceSerial = deviceSerialNo;
    }
    return target;
}

// The opening's steps and their order are the catalogue's; the window shows each result as it
// comes, and adds its scanner: the port looked for before the serial box is chosen, the link
// checked once the list is loaded.
bool CUpdateDeckDlg::InitialLoad() {
    CatalogueStartShow show{.output = {*listOutput_, *listOutput_}};
    show.variantDecided = [this](const CatalogueStartResult& start) {
        controls_.list->SetLabelEditing(true);
        ApplyVariantLayout(start);
        MakeFlows();
        controls_.deviceLine->setFont(MainWindowDevice::DeviceLineFont());
        // The line speaks from the start; a scanner found by the opening's check changes it.
        if (start.layout.deviceLineShown) {
            SetDeviceLine(false);
        }
    };
    bool checkWaited = false;
    show.slowSteps = [this, &checkWaited](const std::function<void()>& steps) {
        state_.BeginBusy();
        RunCovered(this, session_.texts(), steps);
        checkWaited = state_.EndBusy();
    };
    show.beforeSerialBox = [this] { device_->FindPort(); };
    show.serialBoxChosen = [this](const SerialBoxChoice& choice) {
        RunOnThreadOf(this, [&] { controls_.FillSerialBox(choice); });
    };
    if (context_.session.deviceConnected) {
        show.afterLoad = [this] {
            const MainDeviceCheckResult result = device_->Opening(state_.device());
            RunOnThreadOf(this, [&] { ApplyDeviceResult(result); });
        };
    }
    const CatalogueStartResult start =
        StartCatalogue(*catalogue_, VariantRadio::BenzObd, InstalledTarget(), show);
    if (!start.opened()) {
        return false;
    }
    if (checkWaited) {
        controls_.deviceTimer->start();
    }
    return true;
}

void CUpdateDeckDlg::MakeFlows() {
    device_ = std::make_unique<MainWindowDevice>(session_, parts_, views_, catalogue_->texts());
    download_ =
        std::make_unique<MainWindowDownload>(context_, parts_, views_, *device_, *catalogue_);
    cardCheck_ = std::make_unique<MainWindowCardCheck>(
        context_, *parts_.messages, views_, catalogue_->texts(),
        [this](const CardContentReport& before,
               std::function<void(const CardRepairRunOutcome&)> ended) {
            download_->StartRepair(before, std::move(ended));
        });
}

void CUpdateDeckDlg::deviceChanged() {
    controls_.deviceTimer->start();
}

void CUpdateDeckDlg::checkDevice() {
    // A check opens the link again; while a run or a load uses the window it waits its turn.
    // A run's thread may still close the port after it has enabled the controls again, so the
    // check waits for the thread to end as well.
    if (!state_.AdmitDeviceCheck(!controls_.quitButton->isEnabled() || downloading())) {
        return;
    }
    MainDeviceCheckResult result;
    views_.RunBusy([this, &result] { result = device_->Presence(state_.device()); });
    ApplyDeviceResult(result);
}

void CUpdateDeckDlg::ApplyDeviceResult(const MainDeviceCheckResult& result) {
    SessionState& session = context_.session;
    if (result.lineChanged) {
        SetDeviceLine(result.deviceInfoLine);
    }
    if (result.devicePassword) {
        session.devicePassword = *result.devicePassword;
    }
    if (result.deviceConnected) {
        session.deviceConnected = *result.deviceConnected;
    }
    // The list, the variant layout and the languages belong to the serial number of the box.
    // Another scanner leaves them all as they are: a Download then says the scanner does not
    // match, where a box showing its number over another number's list would install the wrong
    // software.
    const std::string& deviceSerialNo = state_.device().deviceSerialNo;
    if (result.replaceSerialBox && controls_.ShowsSerial(deviceSerialNo)) {
        session.serialText.clear();
        controls_.FillSerialBox({{deviceSerialNo}, 0, deviceSerialNo});
    }
}

void CUpdateDeckDlg::SetDeviceLine(bool connected) {
    controls_.deviceLine->setText(ToQString(
        catalogue_->texts().Get("UpdateDeckDlg", connected ? "DeviceInfo" : "DeviceExitInfo")));
}

void CUpdateDeckDlg::StartPrefetch() {
    state_.StartPrefetch([this](VariantSource& variant, std::stop_token stop) {
        catalogue_->queries().PrefetchHistories(variant, stop);
    });
}

void CUpdateDeckDlg::StopPrefetch() {
    state_.StopPrefetch([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

void CUpdateDeckDlg::StartDownload() {
    if (parts_.startDownload) {
        parts_.startDownload(*this);
    } else if (download_) {
        download_->Start();
    }
}

bool CUpdateDeckDlg::IsOwnEditor(QObject* object) const {
    for (QObject* at = object; at; at = at->parent()) {
        if (qobject_cast<CInPlaceCombo*>(at) || qobject_cast<CInPlaceEdit*>(at)) {
            return true;
        }
    }
    return false;
}

bool CUpdateDeckDlg::eventFilter(QObject* watched, QEvent* event) {
    CComboListCtrl* list = controls_.list;
    if (event->type() == QEvent::ContextMenu && cardCheck_ &&
        (watched == list || watched == list->viewport())) {
        // The mode and the card change without the window being told: asked as the menu opens.
        controls_.checkCardAction->setEnabled(cardCheck_->Available() &&
                                              controls_.quitButton->isEnabled());
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)) || IsOwnEditor(watched)) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return false;  // Space presses, ticks or opens whatever has the focus
    }
    // Enter presses the focused button and nothing else: the window has no default button, so
    // Enter in a box or in the list never starts a download.
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button && event->type() == QEvent::KeyPress && button->isEnabled()) {
        button->click();
    }
    return true;
}

// Escape closes the open editor, list or menu, which take it first, and otherwise does
// nothing: one key too many must not end a session. Exit and the close command end it.
void CUpdateDeckDlg::reject() {}

void CUpdateDeckDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (controls_.quitButton->isEnabled()) {
        Quit();
    }
}

void CUpdateDeckDlg::Quit() {
    parts_.exitProcess(1);
}

void CUpdateDeckDlg::checkCard() {
    // A run writes the card meanwhile, and a load or a device check holds the window.
    if (cardCheck_ && !state_.busy() && !downloading() && controls_.quitButton->isEnabled()) {
        cardCheck_->Run();
    }
}

void CUpdateDeckDlg::showAboutBox() {
    CAboutDlg about(this);
    about.exec();
}

void CUpdateDeckDlg::showSystemCheck() {
    CSystemCheckDlg::Show(this, context_, catalogue_->texts());
}

}  // namespace updatedeck
