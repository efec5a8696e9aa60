#include "MainWindowControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "AccessibleName.h"
#include "CAboutDlg.h"
#include "CComboListCtrl.h"
#include "ComboBoxAccessible.h"
#include "ElidingLabel.h"
#include "QtText.h"
#include "app/LanguageList.h"
#include "app/Texts.h"
#include "catalogue/CatalogueListView.h"
#include "catalogue/CatalogueTexts.h"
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

template <typename Control>
Control* Make(QDialog& window, const char* id) {
    auto* control = new Control(&window);
    control->setObjectName(id);
    return control;
}

}  // namespace

QSize MainWindowControls::LayoutSize() {
    return Dlu(0, 0, 429, 321).size();
}

void MainWindowControls::Build(QDialog& window) {
    this->window = &window;
    ComboBoxAccessible::Install();
    serialLabel = Make<QLabel>(window, "1040");
    serialBox = Make<QComboBox>(window, "1002");
    serialBox->setEnabled(false);
    deviceLine = Make<QLabel>(window, "1014");
    deviceLine->setAlignment(Qt::AlignCenter);
    deviceLine->setStyleSheet("QLabel { color: rgb(255, 0, 0); background: transparent; }");
    BuildVariantControls(window);
    BuildListAndProgress(window);
    downloadButton = Make<QPushButton>(window, "1001");
    quitButton = Make<QPushButton>(window, "2");
    for (QPushButton* button : {downloadButton, quitButton}) {
        button->setAutoDefault(false);
    }
    // These lines show what the services and the scanner report (package names, the scanner's
    // identity): shown as written, never as markup.
    for (QLabel* label : {serialLabel, deviceLine, progressText, countLabel}) {
        label->setTextFormat(Qt::PlainText);
    }
    BuildMenus(window);
    deviceTimer = new QTimer(&window);
    deviceTimer->setSingleShot(true);
    deviceTimer->setInterval(kDeviceCheckDelayMs);
}

void MainWindowControls::BuildVariantControls(QDialog& window) {
    variantLabel = Make<QLabel>(window, "1059");
    radioGroup = new QButtonGroup(&window);
    for (const RadioLayout& entry : kRadios) {
        auto* button = new QRadioButton(&window);
        button->setObjectName(QString::number(static_cast<int>(entry.radio)));
        radioGroup->addButton(button, static_cast<int>(entry.radio));
        radios[entry.radio] = button;
    }
    radios[VariantRadio::NoObd]->setText("NoOBDII");
    combinationBox = Make<QComboBox>(window, "1036");
    for (const LanguageBoxLayout& entry : kLanguageBoxes) {
        auto* box = new QCheckBox(&window);
        box->setObjectName(QString::number(entry.id));
        box->hide();
        languageBoxes[entry.lanId] = box;
    }
}

void MainWindowControls::BuildListAndProgress(QDialog& window) {
    list = Make<CComboListCtrl>(window, "1004");
    progressLabel = Make<QLabel>(window, "1061");
    progressBar = Make<QProgressBar>(window, "1060");
    progressBar->setTextVisible(false);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressText = Make<ElidingLabel>(window, "ProgressText");
    countLabel = Make<QLabel>(window, "1035");
}

// Linux window managers own the system menu, so the about item lives in the window's own
// context menu, with F1 as its shortcut. The list's own menu checks the card its packages went
// onto, and keeps the window's items.
void MainWindowControls::BuildMenus(QDialog& window) {
    about = new QAction(QString::fromUtf8(CAboutDlg::kMenuItemText), &window);
    about->setObjectName("aboutAction");
    about->setShortcut(QKeySequence(Qt::Key_F1));
    window.addAction(about);
    // Its text is the language file's, set with the window's other texts.
    systemCheck = new QAction(&window);
    systemCheck->setObjectName("systemCheckAction");
    window.addAction(systemCheck);
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    checkCardAction = new QAction(&window);
    checkCardAction->setObjectName("checkCardAction");
    checkCardAction->setEnabled(false);
    list->addAction(checkCardAction);
    list->addAction(about);
    list->addAction(systemCheck);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void MainWindowControls::Place() {
    const QSize grown = (window->size() - LayoutSize()).expandedTo(QSize(0, 0));
    const auto place = [grown](QWidget* control, const QRect& at, unsigned anchor) {
        control->setGeometry(Anchored(at, anchor, grown));
    };
    place(serialLabel, Dlu(7, 9, 121, 14), kStay);
    place(serialBox, Dlu(7, 27, 98, 14), kStay);
    place(deviceLine, Dlu(113, 6, 147, 19), kStay);
    place(variantLabel, Dlu(266, 2, 157, 10), kRight);
    for (const RadioLayout& entry : kRadios) {
        place(radios[entry.radio], entry.place, kRight);
    }
    place(combinationBox, Dlu(266, 46, 156, 14), kRight);
    for (const LanguageBoxLayout& entry : kLanguageBoxes) {
        place(languageBoxes[entry.lanId], entry.place, kStay);
    }
    place(list, Dlu(7, 69, 416, 194), kWider | kTaller);
    place(progressLabel, Dlu(7, 271, 101, 15), kBottom);
    place(progressBar, Dlu(117, 271, 306, 14), kBottom | kWider);
    place(progressText, Dlu(7, 285, 416, 9), kBottom | kWider);
    place(countLabel, Dlu(7, 297, 200, 10), kBottom);
    place(downloadButton, Dlu(234, 294, 87, 16), kBottom | kRight);
    place(quitButton, Dlu(339, 294, 84, 16), kBottom | kRight);
}

void MainWindowControls::ApplyTexts(const LanguageTexts& texts) {
    const auto text = [&texts](const char* key) { return ToQString(texts.Get(kSection, key)); };
    window->setWindowTitle(text("DownloadCenter"));
    systemCheck->setText(ToQString(texts.Get("Doctor", "MenuItem")));
    serialLabel->setText(text("SerialNo"));
    variantLabel->setText(text("SelectDownLanAndSys"));
    progressLabel->setText(text("UpgradeProgress"));
    downloadButton->setText(text("Download"));
    // The about box keeps its built-in texts; the menu item that opens it speaks the user's
    // language like the items beside it.
    const QString aboutItem = text("AboutMenuItem");
    about->setText(aboutItem.isEmpty() ? QString::fromUtf8(CAboutDlg::kMenuItemText) : aboutItem);
    checkCardAction->setText(text("CheckCard"));
    list->SetStandInHint(text("InstalledFromThisPc"));
    quitButton->setText(text("Quit"));
    for (const LanguageBoxLayout& entry : kLanguageBoxes) {
        languageBoxes[entry.lanId]->setText(text(entry.textKey));
    }
    // Buttons, boxes and labels speak their captions; the controls without one of their own
    // take their label's caption or a name that says what they hold.
    NameBox(serialBox, text("SerialNo"), serialLabel);
    NameBox(combinationBox, text("LanguageCombination"));
    NameControl(list, text("SoftwareList"));
    NameControl(progressBar, text("UpgradeProgress"), progressLabel);
    NameControl(progressText, text("ProgressDetails"));
    ApplyListTexts(texts);
}

void MainWindowControls::ApplyListTexts(const LanguageTexts& texts) {
    list->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList headers;
    for (const char* headerKey : kColumns) {
        headers << ToQString(texts.Get(kSection, headerKey));
    }
    list->setHorizontalHeaderLabels(headers);
    // Versions and dates are as wide as their headers and cells, in every language; the name
    // takes the rest, so the list fits its width and nothing hides behind a scroll bar.
    QHeaderView* header = list->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    list->AddChoiceColumn(kVersionColumn);
    for (const int column : {kNameColumn, kInstalledColumn, kDateColumn}) {
        list->AddReadOnlyColumn(column);
    }
}

void MainWindowControls::ApplyLayout(const VariantLayout& layout) {
    for (auto& [id, button] : radios) {
        button->hide();
    }
    for (const VariantRadioButton& shown : layout.radios) {
        radios[shown.radio]->setText(ToQString(shown.caption));
        radios[shown.radio]->show();
    }
    variantLabel->setVisible(layout.combinationShown);
    combinationBox->setVisible(layout.combinationShown);
    deviceLine->setVisible(layout.deviceLineShown);
    for (auto& [lanId, box] : languageBoxes) {
        box->setVisible(layout.languageCheckBoxesShown);
    }
}

void MainWindowControls::FillCombinationBox(const CombinationBox& box) {
    combinationBox->clear();
    for (const std::string& item : box.items) {
        combinationBox->addItem(ToQString(item));
    }
    combinationBox->setCurrentIndex(box.selected);
}

void MainWindowControls::FillSerialBox(const SerialBoxChoice& choice) {
    serialBox->clear();
    for (const std::string& serial : choice.items) {
        serialBox->addItem(ToQString(serial));
    }
    serialBox->setCurrentIndex(choice.selected);
}

bool MainWindowControls::ShowsSerial(const std::string& serialNo) const {
    const QString shown = serialBox->currentText();
    return shown.isEmpty() || shown.left(kSerialChars) == ToQString(serialNo);
}

// The label counts the rows the list shows, also while a load fills it and after a variant
// change empties it. The loads' own numbers count the catalogue's positions, skipped entries
// included, so they would claim rows that are not there.
void MainWindowControls::ResetProgress() {
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    SetLineText(progressText, QString());
}

void MainWindowControls::SetEnabled(bool enable) {
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
            child == list) {
            child->setEnabled(enable);
        }
    }
    serialBox->setEnabled(false);
}

QRadioButton* MainWindowControls::radio(VariantRadio id) const {
    const auto found = radios.find(id);
    return found == radios.end() ? nullptr : found->second;
}

QCheckBox* MainWindowControls::languageCheckBox(int lanId) const {
    const auto found = languageBoxes.find(lanId);
    return found == languageBoxes.end() ? nullptr : found->second;
}

}  // namespace updatedeck
