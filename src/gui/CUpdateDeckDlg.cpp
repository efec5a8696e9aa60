#include "CUpdateDeckDlg.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "AccessibleName.h"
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
#include "app/LanguageList.h"
#include "catalogue/CatalogueOpening.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/CatalogueStart.h"
#include "catalogue/SerialBox.h"

namespace updatedeck {
namespace {

constexpr const char* kSection = "UpdateDeckDlg";
// The watch gathers a burst already; this only lets a check that had to wait run soon after.
constexpr int kDeviceCheckDelayMs = 50;
// The serial number at the start of a serial box item, before any card in parentheses.
constexpr int kSerialChars = 12;

// Dialog units of the window's layout in pixels of this program's font.
QRect Dlu(int x, int y, int width, int height) {
    return QRect(x * 3 / 2, y * 13 / 8, width * 3 / 2, height * 13 / 8);
}

const QSize kWindowSize = Dlu(0, 0, 429, 321).size();

// Where a control goes when the window grows: with the right or bottom edge, or wider or taller
// with the window.
enum Anchor : unsigned {
    kStay = 0,
    kRight = 1,
    kBottom = 2,
    kWider = 4,
    kTaller = 8,
};

QRect Anchored(const QRect& place, unsigned anchor, QSize grown) {
    const int dx = grown.width();
    const int dy = grown.height();
    return place.translated((anchor & kRight) ? dx : 0, (anchor & kBottom) ? dy : 0)
        .adjusted(0, 0, (anchor & kWider) ? dx : 0, (anchor & kTaller) ? dy : 0);
}

constexpr const char* kColumns[] = {"SoftName", "LatestVersion", "Language", "ReleaseTime"};

struct LanguageBoxLayout {
    int id;  // control
    int lanId;
    const char* textKey;
    QRect place;
};
const LanguageBoxLayout kLanguageBoxes[] = {
    {1063, kEnglishLanId, "English", Dlu(116, 21, 98, 14)},
    {1064, 4, "French", Dlu(116, 36, 99, 14)},
    {1067, 1, "German", Dlu(116, 51, 100, 14)},
    {1069, 3, "Russian", Dlu(218, 21, 95, 14)},
    {1065, 5, "Spanish", Dlu(218, 37, 98, 14)},
    {1068, 1003, "Italian", Dlu(218, 53, 101, 14)},
    {1088, 6, "Portugulish", Dlu(317, 20, 102, 14)},
};

struct RadioLayout {
    VariantRadio radio;
    QRect place;
};
const RadioLayout kRadios[] = {
    {VariantRadio::BenzObd, Dlu(266, 13, 86, 9)},   {VariantRadio::NoObd, Dlu(354, 13, 70, 9)},
    {VariantRadio::Sprinter, Dlu(266, 22, 86, 9)},  {VariantRadio::Smart, Dlu(354, 22, 70, 9)},
    {VariantRadio::BenzNoObd, Dlu(266, 31, 86, 9)},
};

}  // namespace

CUpdateDeckDlg::CUpdateDeckDlg(AppContext& context, MainWindowParts parts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      context_(context),
      parts_(std::move(parts)) {
    setObjectName("CUpdateDeckDlg");
    setWindowIcon(AppIcon());
    // The smallest size is the layout's; larger sizes give the list the room.
    setMinimumSize(kWindowSize);
    resize(kWindowSize);
    if (!parts_.messages) {
        ownMessages_ = std::make_unique<QtMessageSink>(this);
        parts_.messages = ownMessages_.get();
    }
    if (!parts_.exitProcess) {
        parts_.exitProcess = [](int status) { ExitBetweenWrites(status); };
    }
    BuildControls();
    PlaceControls();

    // Linux window managers own the system menu, so the about item lives in the window's own
    // context menu, with F1 as its shortcut.
    auto* about = new QAction(QString::fromUtf8(CAboutDlg::kMenuItemText), this);
    about->setObjectName("aboutAction");
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &CUpdateDeckDlg::showAboutBox);
    addAction(about);
    // Its text is the language file's, set with the window's other texts.
    systemCheck_ = new QAction(this);
    systemCheck_->setObjectName("systemCheckAction");
    connect(systemCheck_, &QAction::triggered, this, &CUpdateDeckDlg::showSystemCheck);
    addAction(systemCheck_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The list's own menu checks the card its packages went onto, and keeps the window's items.
    checkCardAction_ = new QAction(this);
    checkCardAction_->setObjectName("checkCardAction");
    checkCardAction_->setEnabled(false);
    connect(checkCardAction_, &QAction::triggered, this, &CUpdateDeckDlg::checkCard);
    list_->addAction(checkCardAction_);
    list_->addAction(about);
    list_->addAction(systemCheck_);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);

    deviceTimer_ = new QTimer(this);
    deviceTimer_->setSingleShot(true);
    deviceTimer_->setInterval(kDeviceCheckDelayMs);
    connect(deviceTimer_, &QTimer::timeout, this, &CUpdateDeckDlg::checkDevice);
    qApp->installEventFilter(this);
}

CUpdateDeckDlg::~CUpdateDeckDlg() {
    qApp->removeEventFilter(this);
    if (download_) {
        download_->Stop();
    }
    StopPrefetch();
}

void CUpdateDeckDlg::BuildControls() {
    ComboBoxAccessible::Install();
    serialLabel_ = new QLabel(this);
    serialLabel_->setObjectName("1040");
    serialBox_ = new QComboBox(this);
    serialBox_->setObjectName("1002");
    serialBox_->setEnabled(false);
    deviceLine_ = new QLabel(this);
    deviceLine_->setObjectName("1014");
    deviceLine_->setAlignment(Qt::AlignCenter);
    deviceLine_->setStyleSheet("QLabel { color: rgb(255, 0, 0); background: transparent; }");
    BuildVariantControls();

    list_ = new CComboListCtrl(this);
    list_->setObjectName("1004");
    connect(list_, &CComboListCtrl::choicesRequested, this, &CUpdateDeckDlg::FillChoices,
            Qt::DirectConnection);
    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName("1061");
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("1060");
    progressBar_->setTextVisible(false);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    // What a run is doing in words: pass, package, phase, bytes, speed and time left.
    progressText_ = new QLabel(this);
    progressText_->setObjectName("ProgressText");
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName("1035");
    // These lines show what the services and the scanner report (package names, the scanner's
    // identity): shown as written, never as markup.
    for (QLabel* label : {serialLabel_, deviceLine_, progressText_, countLabel_}) {
        label->setTextFormat(Qt::PlainText);
    }
    listOutput_ = std::make_unique<QtCatalogueList>(list_, countLabel_);
    downloadButton_ = new QPushButton(this);
    downloadButton_->setObjectName("1001");
    quitButton_ = new QPushButton(this);
    quitButton_->setObjectName("2");
    for (QPushButton* button : {downloadButton_, quitButton_}) {
        button->setAutoDefault(false);
    }
    connect(downloadButton_, &QPushButton::clicked, this, &CUpdateDeckDlg::StartDownload);
    connect(quitButton_, &QPushButton::clicked, this, &CUpdateDeckDlg::Quit);
}

void CUpdateDeckDlg::BuildVariantControls() {
    variantLabel_ = new QLabel(this);
    variantLabel_->setObjectName("1059");
    auto* group = new QButtonGroup(this);
    for (const RadioLayout& entry : kRadios) {
        auto* button = new QRadioButton(this);
        button->setObjectName(QString::number(static_cast<int>(entry.radio)));
        group->addButton(button, static_cast<int>(entry.radio));
        radios_[entry.radio] = button;
    }
    radios_[VariantRadio::NoObd]->setText("NoOBDII");
    connect(group, &QButtonGroup::buttonClicked, this, &CUpdateDeckDlg::variantClicked);
    combinationBox_ = new QComboBox(this);
    combinationBox_->setObjectName("1036");
    connect(combinationBox_, &QComboBox::currentTextChanged, this, [this] { PublishVariant(); });
    for (const LanguageBoxLayout& entry : kLanguageBoxes) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::number(entry.id));
        box->hide();
        const int lanId = entry.lanId;
        connect(box, &QCheckBox::toggled, this,
                [this, lanId](bool checked) { languageToggled(lanId, checked); });
        languageBoxes_[entry.lanId] = box;
    }
}

void CUpdateDeckDlg::PlaceControls() {
    const QSize grown = (size() - kWindowSize).expandedTo(QSize(0, 0));
    const auto place = [grown](QWidget* control, const QRect& at, unsigned anchor) {
        control->setGeometry(Anchored(at, anchor, grown));
    };
    place(serialLabel_, Dlu(7, 9, 121, 14), kStay);
    place(serialBox_, Dlu(7, 27, 98, 14), kStay);
    place(deviceLine_, Dlu(113, 6, 147, 19), kStay);
    place(variantLabel_, Dlu(266, 2, 157, 10), kRight);
    for (const RadioLayout& entry : kRadios) {
        place(radios_[entry.radio], entry.place, kRight);
    }
    place(combinationBox_, Dlu(266, 46, 156, 14), kRight);
    for (const LanguageBoxLayout& entry : kLanguageBoxes) {
        place(languageBoxes_[entry.lanId], entry.place, kStay);
    }
    place(list_, Dlu(7, 69, 416, 194), kWider | kTaller);
    place(progressLabel_, Dlu(7, 271, 101, 15), kBottom);
    place(progressBar_, Dlu(117, 271, 306, 14), kBottom | kWider);
    place(progressText_, Dlu(7, 285, 416, 9), kBottom | kWider);
    place(countLabel_, Dlu(7, 297, 200, 10), kBottom);
    place(downloadButton_, Dlu(234, 294, 87, 16), kBottom | kRight);
    place(quitButton_, Dlu(339, 294, 84, 16), kBottom | kRight);
}

void CUpdateDeckDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
}

QRadioButton* CUpdateDeckDlg::radio(VariantRadio id) const {
    const auto found = radios_.find(id);
    return found == radios_.end() ? nullptr : found->second;
}

QCheckBox* CUpdateDeckDlg::languageCheckBox(int lanId) const {
    const auto found = languageBoxes_.find(lanId);
    return found == languageBoxes_.end() ? nullptr : found->second;
}

std::vector<std::string> CUpdateDeckDlg::languageSelection() const {
    return languageSelection_;
}

CatalogueModel& CUpdateDeckDlg::model() {
    return catalogue_->model();
}

CatalogueQueries* CUpdateDeckDlg::queries() const {
    return catalogue_ ? &catalogue_->queries() : nullptr;
}

int CUpdateDeckDlg::uiLanId() const {
    return catalogue_ ? catalogue_->uiLanId() : kEnglishLanId;
}

bool CUpdateDeckDlg::downloading() const {
    return download_ && download_->running();
}

void CUpdateDeckDlg::Open() {
    catalogue_ = std::make_unique<CatalogueOpening>(
        context_.session, context_.settings,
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
    const auto text = [&texts](const char* key) { return ToQString(texts.Get(kSection, key)); };
    UseQtTranslations(catalogue_->language());
    setWindowTitle(text("DownloadCenter"));
    systemCheck_->setText(ToQString(texts.Get("Doctor", "MenuItem")));
    if (ownMessages_) {
        ownMessages_->OfferSystemCheck(ToQString(texts.Get("Doctor", "OfferButton")),
                                       [this] { showSystemCheck(); });
    }
    serialLabel_->setText(text("SerialNo"));
    variantLabel_->setText(text("SelectDownLanAndSys"));
    progressLabel_->setText(text("UpgradeProgress"));
    downloadButton_->setText(text("Download"));
    checkCardAction_->setText(text("CheckCard"));
    quitButton_->setText(text("Quit"));
    for (const LanguageBoxLayout& entry : kLanguageBoxes) {
        languageBoxes_[entry.lanId]->setText(text(entry.textKey));
    }
    // Buttons, boxes and labels speak their captions; the controls without one of their own
    // take their label's caption or a name that says what they hold.
    NameBox(serialBox_, text("SerialNo"), serialLabel_);
    NameBox(combinationBox_, text("LanguageCombination"));
    NameControl(list_, text("SoftwareList"));
    NameControl(progressBar_, text("UpgradeProgress"), progressLabel_);
    NameControl(progressText_, text("ProgressDetails"));
    list_->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList headers;
    for (const char* headerKey : kColumns) {
        headers << text(headerKey);
    }
    list_->setHorizontalHeaderLabels(headers);
    // Versions and dates are as wide as their headers and cells, in every language; the name
    // takes the rest, so the list fits its width and nothing hides behind a scroll bar.
    QHeaderView* header = list_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    list_->AddChoiceColumn(kVersionColumn);
    for (const int column : {kNameColumn, kInstalledColumn, kDateColumn}) {
        list_->AddReadOnlyColumn(column);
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
    const VariantLayout& layout = start.layout;
    for (auto& [id, button] : radios_) {
        button->hide();
    }
    for (const VariantRadioButton& shown : layout.radios) {
        radios_[shown.radio]->setText(ToQString(shown.caption));
        radios_[shown.radio]->show();
    }
    // The radio is checked also when it is hidden.
    radios_[start.variant.checkedRadio]->setChecked(true);
    checkedRadio_ = start.variant.checkedRadio;
    ShowCombination(start.combination);
    variantLabel_->setVisible(layout.combinationShown);
    combinationBox_->setVisible(layout.combinationShown);
    deviceLine_->setVisible(layout.deviceLineShown);
    for (auto& [lanId, box] : languageBoxes_) {
        box->setVisible(layout.languageCheckBoxesShown);
    }
    // Ticking a box adds its language to the selection, as a click would.
    for (const std::string& lanId : start.variant.languageSelection) {
        if (QCheckBox* box = languageCheckBox(std::stoi(lanId))) {
            box->setChecked(true);
        }
    }
    PublishVariant();
}

void CUpdateDeckDlg::FillCombinationBox() {
    ShowCombination(catalogue_->Combination(catalogue_->model().obdMode()));
}

void CUpdateDeckDlg::ShowCombination(const CombinationBox& box) {
    combinationBox_->clear();
    for (const std::string& item : box.items) {
        combinationBox_->addItem(ToQString(item));
    }
    combinationBox_->setCurrentIndex(box.selected);
}

void CUpdateDeckDlg::variantClicked(QAbstractButton* button) {
    const auto id = static_cast<VariantRadio>(button->objectName().toInt());
    list_->setRowCount(0);
    catalogue_->model().SetObdMode(IsObdRadio(id));
    checkedRadio_ = id;
    FillCombinationBox();
    PublishVariant();
    const VariantState variant = CurrentVariant();
    const std::string serial = context_.session.serialNo;
    const SignedInTarget target = InstalledTarget();
    RunBusy([this, serial, variant, target] { ListLoadOnWorker(serial, variant, target); });
}

void CUpdateDeckDlg::languageToggled(int lanId, bool checked) {
    const std::string id = std::to_string(lanId);
    if (checked) {
        if (std::find(languageSelection_.begin(), languageSelection_.end(), id) ==
            languageSelection_.end()) {
            languageSelection_.push_back(id);
        }
    } else {
        std::erase(languageSelection_, id);
    }
    PublishVariant();
}

void CUpdateDeckDlg::PublishVariant() {
    VariantState state;
    state.layout = LayoutForSerial(context_.session.serialNo).kind;
    state.checkedRadio = checkedRadio_;
    state.combinationText = ToStdString(combinationBox_->currentText());
    state.languageSelection = languageSelection_;
    std::lock_guard lock(variantMutex_);
    publishedVariant_ = std::move(state);
}

VariantState CUpdateDeckDlg::CurrentVariant() {
    std::lock_guard lock(variantMutex_);
    return publishedVariant_;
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
    if (!target.deviceSerial.empty() && !deviceState_.deviceSerialNo.empty()) {
        target.deviceSerial = deviceState_.deviceSerialNo;
    }
    return target;
}

// The opening's steps and their order are the catalogue's; the window shows each result as it
// comes, and adds its scanner: the port looked for before the serial box is chosen, the link
// checked once the list is loaded.
bool CUpdateDeckDlg::InitialLoad() {
    CatalogueStartShow show{.output = {*listOutput_, *listOutput_}};
    show.variantDecided = [this](const CatalogueStartResult& start) {
        list_->SetLabelEditing(true);
        ApplyVariantLayout(start);
        MakeFlows();
        deviceLine_->setFont(MainWindowDevice::DeviceLineFont());
    };
    show.slowSteps = [this](const std::function<void()>& steps) {
        busy_ = true;
        RunCovered(this, context_.session.appDir, steps);
        busy_ = false;
    };
    show.beforeSerialBox = [this] { device_->FindPort(); };
    show.serialBoxChosen = [this](const SerialBoxChoice& choice) {
        RunOnThreadOf(this, [&] { FillSerialBox(choice); });
    };
    if (context_.session.deviceConnected) {
        show.afterLoad = [this] {
            const MainDeviceCheckResult result = device_->Opening(deviceState_);
            RunOnThreadOf(this, [&] { ApplyDeviceResult(result); });
        };
    }
    const CatalogueStartResult start =
        StartCatalogue(*catalogue_, VariantRadio::BenzObd, InstalledTarget(), show);
    if (!start.opened()) {
        return false;
    }
    if (deviceCheckPending_) {
        deviceTimer_->start();
    }
    return true;
}

void CUpdateDeckDlg::MakeFlows() {
    device_ = std::make_unique<MainWindowDevice>(context_, parts_, *this, catalogue_->texts());
    download_ =
        std::make_unique<MainWindowDownload>(context_, parts_, *this, *device_, *catalogue_);
    cardCheck_ = std::make_unique<MainWindowCardCheck>(context_, *parts_.messages, *this,
                                                       catalogue_->texts());
}

void CUpdateDeckDlg::FillSerialBox(const SerialBoxChoice& choice) {
    serialBox_->clear();
    for (const std::string& serial : choice.items) {
        serialBox_->addItem(ToQString(serial));
    }
    serialBox_->setCurrentIndex(choice.selected);
}

void CUpdateDeckDlg::deviceChanged() {
    deviceTimer_->start();
}

void CUpdateDeckDlg::runEnded(bool scannerRun) {
    ResetProgress();
    // The scanner may have gone during the transfer, with no notification for this window yet.
    if (scannerRun || deviceCheckPending_) {
        deviceTimer_->start();
    }
}

void CUpdateDeckDlg::ResetProgress() {
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    SetLineText(progressText_, QString());
}

void CUpdateDeckDlg::checkDevice() {
    // A check opens the link again; while a run or a load uses the window it waits its turn.
    // A run's thread may still close the port after it has enabled the controls again, so the
    // check waits for the thread to end as well.
    if (busy_ || !quitButton_->isEnabled() || downloading()) {
        deviceCheckPending_ = true;
        return;
    }
    deviceCheckPending_ = false;
    MainDeviceCheckResult result;
    RunBusy([this, &result] { result = device_->Presence(deviceState_); });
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
    if (result.replaceSerialBox && ShowsSerial(deviceState_.deviceSerialNo)) {
        session.serialText.clear();
        serialBox_->clear();
        serialBox_->addItem(ToQString(deviceState_.deviceSerialNo));
        serialBox_->setCurrentIndex(0);
    }
}

// The list, the variant layout and the languages belong to the serial number of the box. Another
// scanner leaves them all as they are: a Download then says the scanner does not match, where a
// box showing its number over another number's list would install the wrong software.
bool CUpdateDeckDlg::ShowsSerial(const std::string& deviceSerialNo) const {
    const QString shown = serialBox_->currentText();
    return shown.isEmpty() || shown.left(kSerialChars) == ToQString(deviceSerialNo);
}

void CUpdateDeckDlg::SetDeviceLine(bool connected) {
    deviceLine_->setText(
        ToQString(catalogue_->texts().Get(kSection, connected ? "DeviceInfo" : "DeviceExitInfo")));
}

void CUpdateDeckDlg::RunBusy(const std::function<void()>& work) {
    busy_ = true;
    // Controls that take no input look it; a run's own disabling is left to the run.
    const bool hold = quitButton_->isEnabled();
    const QPointer<QWidget> focus = focusWidget();
    if (hold) {
        SetControlsEnabled(false);
    }
    RunWithoutInput(this, work);
    if (hold) {
        SetControlsEnabled(true);
        if (focus && focus->isEnabled()) {
            focus->setFocus();
        }
    }
    busy_ = false;
    if (deviceCheckPending_) {
        deviceTimer_->start();
    }
}

void CUpdateDeckDlg::StartPrefetch() {
    prefetchDone_ = false;
    prefetch_ = std::jthread([this](std::stop_token stop) {
        catalogue_->queries().PrefetchHistories(*this, stop);
        prefetchDone_ = true;
    });
}

void CUpdateDeckDlg::StopPrefetch() {
    if (!prefetch_.joinable()) {
        return;
    }
    prefetch_.request_stop();
    // The prefetch may be waiting for this thread to show a message.
    while (!prefetchDone_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    prefetch_.join();
}

void CUpdateDeckDlg::SetControlsEnabled(bool enable) {
    RunOnThreadOf(this, [this, enable] {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
                child == list_) {
                child->setEnabled(enable);
            }
        }
        serialBox_->setEnabled(false);
        if (enable && deviceCheckPending_) {
            deviceTimer_->start();
        }
    });
}

void CUpdateDeckDlg::SetRange(int lower, int upper) {
    RunOnThreadOf(this, [&] { progressBar_->setRange(lower, upper); });
}

void CUpdateDeckDlg::SetStep(int) {}

void CUpdateDeckDlg::SetPosition(int position) {
    RunOnThreadOf(this, [&] { progressBar_->setValue(position); });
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
    if (event->type() == QEvent::ContextMenu && cardCheck_ &&
        (watched == list_ || watched == list_->viewport())) {
        // The mode and the card change without the window being told: asked as the menu opens.
        checkCardAction_->setEnabled(cardCheck_->Available() && quitButton_->isEnabled());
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
    // Space on the list opens the current cell's choice; it presses no button there.
    if (watched == list_ && key == Qt::Key_Space) {
        return false;
    }
    // Neither key presses a button or toggles a box in this window.
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

void CUpdateDeckDlg::reject() {
    // Escape, and the close command through closeEvent.
    if (quitButton_->isEnabled()) {
        Quit();
    }
}

void CUpdateDeckDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

void CUpdateDeckDlg::Quit() {
    parts_.exitProcess(1);
}

void CUpdateDeckDlg::checkCard() {
    // A run writes the card meanwhile, and a load or a device check holds the window.
    if (cardCheck_ && !busy_ && !downloading() && quitButton_->isEnabled()) {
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
