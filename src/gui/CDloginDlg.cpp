#include "CDloginDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "AppIcon.h"
#include "InitCover.h"
#include "QtText.h"
#include "app/LanguageList.h"
#include "app/LocaleLanguage.h"
#include "app/Texts.h"

namespace updatedeck {
namespace {

constexpr int kDeviceCheckDelayMs = 500;

}  // namespace

CDloginDlg::CDloginDlg(AppContext& context, std::function<void()> discoverEndpoints,
                       QWidget* parent)
    : QDialog(parent), context_(context), discoverEndpoints_(std::move(discoverEndpoints)) {
    setObjectName("CDloginDlg");
    setWindowIcon(AppIcon());
    setFixedSize(389, 294);
    context_.session.loginPassword.clear();
    context_.session.cardDrive.clear();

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
    checkButton_ = new QPushButton(this);
    checkButton_->setObjectName("1006");
    checkButton_->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    auto* banner = new QLabel(this);
    banner->setPixmap(AppIcon().pixmap(48, 48));
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(120);
    layout->addWidget(banner, 0, 0, 1, 2);
    layout->addWidget(languageLabel_, 1, 0);
    layout->addWidget(languageBox_, 1, 1);
    layout->addWidget(serialLabel_, 2, 0);
    layout->addWidget(serialBox_, 2, 1);
    layout->addWidget(checkButton_, 3, 1, Qt::AlignRight);

    deviceTimer_ = new QTimer(this);
    deviceTimer_->setInterval(kDeviceCheckDelayMs);
    connect(deviceTimer_, &QTimer::timeout, this, &CDloginDlg::firstDeviceCheck);
    connect(languageBox_, &QComboBox::currentIndexChanged, this, &CDloginDlg::languageChanged);
}

void CDloginDlg::Open() {
    const std::string& appDir = context_.session.appDir;
    DefaultLanguageFromLocale(appDir, SystemLocaleName());
    BuildLanguageBox();
    checkButton_->setEnabled(false);
    RunCovered(this, appDir, discoverEndpoints_);
    deviceTimer_->start();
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
    const std::string stored = ReadStoredLanguage(appDir, "");
    if (stored.empty()) {
        return;
    }
    ApplyTexts(stored);
    if (const auto index = FindLanguageEntry(entries, stored)) {
        languageBox_->setCurrentIndex(static_cast<int>(*index));
    }
}

void CDloginDlg::ApplyTexts(const std::string& languageName) {
    const LanguageTexts texts(LanguageFile(context_.session.appDir, languageName));
    setWindowTitle(ToQString(texts.Get("LoginDlg", "Title") + kVersionSuffix));
    languageLabel_->setText(ToQString(texts.Get("LoginDlg", "SelectLang")));
    serialLabel_->setText(ToQString(texts.Get("LoginDlg", "SerialNo")));
    checkButton_->setText(ToQString(texts.Get("LoginDlg", "Check")));
}

void CDloginDlg::languageChanged(int index) {
    const std::string entry = index >= 0 ? ToStdString(languageBox_->itemText(index)) : "";
    if (index >= 0) {
        ApplyTexts(entry);
    }
    WriteStoredLanguage(context_.session.appDir, entry);
}

void CDloginDlg::firstDeviceCheck() {
    deviceTimer_->stop();
    checkButton_->setEnabled(true);
}

}  // namespace updatedeck
