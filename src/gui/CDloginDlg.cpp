#include "CDloginDlg.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "AccessibleName.h"
#include "AppIcon.h"
#include "BlockingWork.h"
#include "CSystemCheckDlg.h"
#include "ComboBoxAccessible.h"
#include "DeviceChangeWatch.h"
#include "GuiSignInUi.h"
#include "InitCover.h"
#include "LoginBanner.h"
#include "QtMessageSink.h"
#include "QtText.h"
#include "QtTranslations.h"
#include "app/CliTexts.h"
#include "app/LanguageChoice.h"
#include "app/LanguageList.h"
#include "app/LocaleLanguage.h"
#include "device/DeviceTexts.h"
#include "doctor/DoctorTexts.h"
#include "net/UrlTable.h"
#include "session/UpdateSession.h"

namespace updatedeck {
namespace {

bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

SignInParts FlowParts(const LoginWindowSeams& seams) {
    SignInParts parts;
    parts.drives = seams.drives;
    parts.scanner.timings = seams.deviceTimings;
    return parts;
}

}  // namespace

CDloginDlg::CDloginDlg(UpdateSession& session, Seams seams, QWidget* parent)
    : QDialog(parent),
      session_(session),
      context_(session.context()),
      seams_(std::move(seams)),
      ownMessages_(seams_.messages ? nullptr : std::make_unique<QtMessageSink>(this)),
      messages_(seams_.messages ? seams_.messages : ownMessages_.get()),
      flow_(context_, FlowParts(seams_)) {
    setObjectName("CDloginDlg");
    setWindowIcon(AppIcon());
    setFixedSize(389, 294);
    ComboBoxAccessible::Install();

    languageLabel_ = new QLabel(this);
    languageLabel_->setObjectName("1037");
    languageBox_ = new QComboBox(this);
    languageBox_->setObjectName("1036");
    serialLabel_ = new QLabel(this);
    serialLabel_->setObjectName("1038");
    serialBox_ = new QComboBox(this);
    serialBox_->setObjectName("1048");
    serialBox_->setEditable(true);
    serialBox_->setInsertPolicy(QComboBox::NoInsert);
    // A typed serial number stays as typed: completing it into a card entry would silently
    // choose that card's drive for the run.
    serialBox_->setCompleter(nullptr);
    // A card entry is the serial number and a long mount point: the serial number stays in
    // sight, in the box and in its list, and the whole entry is the tooltip.
    serialBox_->view()->setTextElideMode(Qt::ElideMiddle);
    // Queued: the box puts the entry into its field after telling of the change.
    connect(serialBox_, &QComboBox::currentIndexChanged, this, &CDloginDlg::ShowEntryStart,
            Qt::QueuedConnection);
    checkButton_ = new QPushButton(this);
    checkButton_->setObjectName("1006");
    checkButton_->setAutoDefault(false);

    auto* banner = new LoginBanner(this);
    banner->setAccessibleName(QStringLiteral("UpdateDeck"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(banner, 0, 0, 1, 2);
    layout->addWidget(languageLabel_, 1, 0);
    layout->addWidget(languageBox_, 1, 1);
    layout->addWidget(serialLabel_, 2, 0);
    layout->addWidget(serialBox_, 2, 1);
    layout->addWidget(checkButton_, 3, 1, Qt::AlignRight);

    for (QWidget* control :
         {static_cast<QWidget*>(languageBox_), static_cast<QWidget*>(serialBox_),
          static_cast<QWidget*>(serialBox_->lineEdit()), static_cast<QWidget*>(checkButton_)}) {
        control->installEventFilter(this);
    }

    // The window manager owns the title bar's menu; the window's own context menu holds the
    // system check.
    systemCheck_ = new QAction(this);
    systemCheck_->setObjectName("systemCheckAction");
    connect(systemCheck_, &QAction::triggered, this, &CDloginDlg::showSystemCheck);
    addAction(systemCheck_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    systemCheck_->setText(ToQString(DoctorTexts(SystemCheckTexts()).Get("MenuItem")));
    OfferSystemCheck();

    deviceTimer_ = new QTimer(this);
    deviceTimer_->setInterval(seams_.deviceCheckDelayMs);
    connect(deviceTimer_, &QTimer::timeout, this, &CDloginDlg::firstDeviceCheck);
    connect(languageBox_, &QComboBox::currentIndexChanged, this, &CDloginDlg::languageChanged);
    connect(checkButton_, &QPushButton::clicked, this, &CDloginDlg::checkSerial);
    // Only the user's typing: a serial number typed over the scanner's is never signed in
    // with the scanner's password.
    connect(serialBox_->lineEdit(), &QLineEdit::textEdited, this, [this] {
        context_.session.devicePassword.clear();
        typedBeforeFirstCheck_ = typedBeforeFirstCheck_ || !firstCheckStarted_;
    });
    if (!seams_.worker) {
        seams_.worker = [this](const std::string& serial, const LanguageTexts& texts,
                               GuiSignInUi& ui) {
            flow_.SignIn(session_.urls(), serial, texts, ui);
        };
    }
}

CDloginDlg::~CDloginDlg() = default;

void CDloginDlg::Open() {
    const std::string& appDir = context_.session.appDir;
    DefaultLanguageFromLocale(appDir, SystemLocaleName());
    BuildLanguageBox();
    checkButton_->setEnabled(false);
    RunCovered(this, session_.texts(), seams_.discoverEndpoints);
    deviceTimer_->start();
    if (seams_.watchDevices) {
        watch_ = new DeviceChangeWatch(context_.settings.device, this);
        connect(watch_, &DeviceChangeWatch::changed, this, &CDloginDlg::deviceChanged);
    }
}

void CDloginDlg::BuildLanguageBox() {
    const std::string& appDir = context_.session.appDir;
    const std::vector<std::string> entries = BuildLanguageList(appDir);
    const QSignalBlocker quiet(languageBox_);
    languageBox_->clear();
    for (const std::string& entry : entries) {
        languageBox_->addItem(ToQString(entry));
    }
    languageBox_->setCurrentIndex(-1);
    const std::string stored = ResolveLanguage(appDir);
    if (stored.empty()) {
        return;
    }
    // The session follows what this opening decided, so every window after it speaks the same.
    session_.SetLanguage(stored);
    ApplyTexts(stored);
    if (const auto index = FindLanguageEntry(entries, stored)) {
        languageBox_->setCurrentIndex(static_cast<int>(*index));
    }
}

void CDloginDlg::ApplyTexts(const std::string& languageName) {
    texts_ = LanguageTexts(LanguageFile(context_.session.appDir, languageName));
    UseQtTranslations(languageName);
    setWindowTitle(ToQString(texts_.Get("LoginDlg", "Title") + kVersionSuffix));
    languageLabel_->setText(ToQString(texts_.Get("LoginDlg", "SelectLang")));
    serialLabel_->setText(ToQString(texts_.Get("LoginDlg", "SerialNo")));
    checkButton_->setText(ToQString(texts_.Get("LoginDlg", "Check")));
    // The labels and the button speak their captions; the boxes take their labels' captions.
    NameBox(languageBox_, languageLabel_->text(), languageLabel_);
    NameBox(serialBox_, serialLabel_->text(), serialLabel_);
    systemCheck_->setText(ToQString(DoctorTexts(SystemCheckTexts()).Get("MenuItem")));
    OfferSystemCheck();
}

// A box saying a service could not be reached offers the check; a sink given by a test is
// left as it is.
void CDloginDlg::OfferSystemCheck() {
    if (ownMessages_) {
        ownMessages_->OfferSystemCheck(
            ToQString(DoctorTexts(SystemCheckTexts()).Get("OfferButton")),
            [this] { showSystemCheck(); });
    }
}

// Before a language is chosen the window has no texts of its own; the check then speaks the
// language the command line would.
LanguageTexts CDloginDlg::SystemCheckTexts() const {
    if (!texts_.Get("Doctor", "MenuItem").empty()) {
        return texts_;
    }
    return session_.texts();
}

void CDloginDlg::showSystemCheck() {
    CSystemCheckDlg::Show(this, context_, SystemCheckTexts());
}

void CDloginDlg::languageChanged(int index) {
    const std::string entry = index >= 0 ? ToStdString(languageBox_->itemText(index)) : "";
    if (index >= 0) {
        ApplyTexts(entry);
        session_.SetLanguage(entry);
    }
    WriteStoredLanguage(context_.session.appDir, entry);
}

void CDloginDlg::firstDeviceCheck() {
    deviceTimer_->stop();
    firstCheckStarted_ = true;
    // Someone who types before the window has looked for the scanner or a card means that
    // serial number; an emptied box has nothing left to keep.
    RunPresence(&SignInFlow::FirstCheck,
                typedBeforeFirstCheck_ && !serialBox_->currentText().isEmpty());
}

void CDloginDlg::deviceChanged() {
    // Before the first check there is nothing to update; that check sees the new state anyway.
    // A change while it runs may come after it looked (a scanner pulled while it waited for an
    // answer), so it is held like a change during any later check.
    if (!firstCheckStarted_) {
        return;
    }
    if (busy_) {
        changePending_ = true;
        return;
    }
    RunPresence(&SignInFlow::DeviceChanged);
}

void CDloginDlg::RunPresence(PresenceEffects (SignInFlow::*check)(), bool keepTyped) {
    busy_ = true;
    PresenceEffects effects;
    RunWithoutInput(this, [&] { effects = (flow_.*check)(); });
    busy_ = false;
    if (keepTyped) {
        effects = SparingTypedSerial(std::move(effects));
    }
    flow_.Apply(effects);
    ApplyPresence(effects, keepTyped);
    if (changePending_) {
        changePending_ = false;
        deviceChanged();
    }
}

void CDloginDlg::ShowEntryStart() {
    serialBox_->lineEdit()->setCursorPosition(0);
    serialBox_->setToolTip(serialBox_->currentText());
}

void CDloginDlg::ApplyPresence(const PresenceEffects& effects, bool keepTyped) {
    if (!effects.any) {
        return;
    }
    const QString typed = serialBox_->currentText();
    const int typingAt = serialBox_->lineEdit()->cursorPosition();
    if (effects.addCardEntries) {
        std::vector<QString> entries;
        for (const CardEntry& card : flow_.Cards().Entries()) {
            if (!card.serial.empty()) {
                entries.push_back(ToQString(CardBoxEntry(card)));
            }
        }
        // The box keeps its entries sorted.
        std::sort(entries.begin(), entries.end());
        for (const QString& entry : entries) {
            serialBox_->addItem(entry);
            serialBox_->setItemData(serialBox_->count() - 1, entry, Qt::ToolTipRole);
        }
        serialBox_->setCurrentIndex(entries.empty() || keepTyped ? -1 : 0);
    }
    if (keepTyped) {
        // The cards are offered in the list; the typing goes on where it was.
        serialBox_->setEditText(typed);
        serialBox_->lineEdit()->setCursorPosition(typingAt);
    } else {
        if (effects.boxText) {
            serialBox_->setEditText(ToQString(*effects.boxText));
        }
        ShowEntryStart();
    }
    if (effects.boxEnabled) {
        serialBox_->setEnabled(*effects.boxEnabled);
    }
    if (effects.checkEnabled) {
        checkButton_->setEnabled(*effects.checkEnabled);
    }
    if (effects.portMessage) {
        messages_->ShowMessage(DeviceTexts::From(texts_).PortMessage(),
                               texts_.Get("LoginDlg", "MessageBoxTitle"));
    }
}

void CDloginDlg::checkSerial() {
    if (busy_) {
        return;
    }
    const auto serial = flow_.Check(ToStdString(serialBox_->currentText()),
                                    ToStdString(languageBox_->currentText()), texts_, *messages_);
    if (!serial) {
        serialBox_->setFocus();
        return;
    }
    GuiSignInUi ui(this, context_.session, session_.language(), *messages_,
                   [this] { FinishLogin(); });
    ui.onDialogOpening = onDialogOpening;
    const LanguageTexts texts = texts_;
    busy_ = true;
    RunWithoutInput(this, [&] { seams_.worker(*serial, texts, ui); });
    busy_ = false;
    if (changePending_ && result() != QDialog::Accepted) {
        changePending_ = false;
        deviceChanged();
    }
}

void CDloginDlg::FinishLogin() {
    accept();
}

// The window's one action is Check: Enter runs it from the serial box and from the button, and
// Space presses the button as on any button. Space in the serial box types nothing (serial
// numbers hold no spaces); the language box keeps its own keys.
bool CDloginDlg::eventFilter(QObject* target, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool onButton = target == checkButton_;
        const bool inSerial = target == serialBox_ || target == serialBox_->lineEdit();
        const bool runs =
            (IsEnterKey(key) && (onButton || inSerial)) || (key == Qt::Key_Space && onButton);
        if (runs) {
            if (event->type() == QEvent::KeyPress && checkButton_->isEnabled()) {
                checkSerial();
            }
            return true;
        }
        if (key == Qt::Key_Space && inSerial) {
            return true;
        }
    }
    return QDialog::eventFilter(target, event);
}

// Escape closes whatever list is open and nothing more: one key too many must not end the
// program. The close box ends the window with Cancel.
void CDloginDlg::keyPressEvent(QKeyEvent* event) {
    if (IsEnterKey(event->key()) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace updatedeck
