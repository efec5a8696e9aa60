#include "CUsbSelectDiskDlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "AccessibleName.h"
#include "ComboBoxAccessible.h"
#include "QtMessageSink.h"
#include "QtText.h"
#include "app/IniDocument.h"
#include "app/ProfileFile.h"
#include "app/Texts.h"
#include "app/Utf8.h"
#include "storage/CardIdentity.h"

namespace updatedeck {
namespace {

// The width of the box's arrow and frame, which the shown text cannot use.
constexpr int kArrowRoom = 36;

// The window's texts are read with a longer limit than most.
constexpr std::size_t kTextChars = 1023;

// Dialog units of the window's template at its 8-point font, in pixels.
QRect Dlu(int x, int y, int width, int height) {
    auto across = [](int units) { return units * 3 / 2; };
    auto down = [](int units) { return units * 13 / 8; };
    return QRect(across(x), down(y), across(width), down(height));
}

std::string Text(const IniDocument& texts, const char* section, const char* key) {
    const auto value = texts.Get(section, key);
    return value ? Utf8Truncate(*value, kTextChars) : std::string();
}

// The folder names between the root and the card's own name are what gives way: the card's
// name (its label, often with the serial number) stays whole while it fits at all.
QString ElidedPath(const QFontMetrics& metrics, const QString& path, int room) {
    if (metrics.horizontalAdvance(path) <= room) {
        return path;
    }
    const qsizetype lastSlash = path.lastIndexOf('/');
    const QString name = path.mid(lastSlash);
    const int nameWidth = metrics.horizontalAdvance(name);
    if (lastSlash <= 0 || nameWidth >= room) {
        return metrics.elidedText(path, Qt::ElideLeft, room);
    }
    return metrics.elidedText(path.left(lastSlash), Qt::ElideMiddle, room - nameWidth) + name;
}

}  // namespace

CUsbSelectDiskDlg::CUsbSelectDiskDlg(SessionState& session, std::string language,
                                     const DriveList& drives, MessageSink* messages,
                                     QWidget* parent)
    : QDialog(parent), session_(session), language_(std::move(language)), drives_(drives) {
    setObjectName("CUsbSelectDiskDlg");
    setWindowTitle(QString::fromUtf8(kDefaultCaption));
    setFixedSize(Dlu(0, 0, 186, 90).size());
    if (!messages) {
        ownMessages_ = std::make_unique<QtMessageSink>(this);
        messages = ownMessages_.get();
    }
    messages_ = messages;
    ComboBoxAccessible::Install();

    promptLabel_ = new QLabel(QString::fromUtf8(kDefaultLabel), this);
    promptLabel_->setObjectName("1051");
    promptLabel_->setGeometry(Dlu(33, 17, 125, 8));
    driveBox_ = new QComboBox(this);
    driveBox_->setObjectName("1036");
    driveBox_->setGeometry(Dlu(33, 33, 125, 14));
    driveBox_->view()->setTextElideMode(Qt::ElideMiddle);
    okButton_ = new QPushButton(QString::fromUtf8(kDefaultOk), this);
    okButton_->setObjectName("1");
    okButton_->setGeometry(Dlu(33, 60, 50, 14));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QString::fromUtf8(kDefaultCancel), this);
    cancelButton_->setObjectName("2");
    cancelButton_->setGeometry(Dlu(114, 60, 50, 14));

    NameBox(driveBox_, promptLabel_->text(), promptLabel_);

    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(driveBox_, &QComboBox::currentIndexChanged, this, &CUsbSelectDiskDlg::selectionChanged);
}

CUsbSelectDiskDlg::~CUsbSelectDiskDlg() = default;

void CUsbSelectDiskDlg::Open() {
    const DriveListResult found = drives_.FindRemovableDrives();
    FillDriveBox(found.drives);
    IniDocument texts;
    LoadProfile(LanguageFile(session_.appDir, language_), texts);
    ApplyTexts(texts);
    // A look-up that failed says so: asking for a card that may well be inserted misleads.
    if (!found.ok) {
        messages_->ShowMessage(
            FillPlaceholders(Text(texts, "UpdateDeck", "DriveLookUpFailed"), {found.error}),
            Text(texts, "UpdateDeckDlg", "MessageBoxHint"));
    } else if (driveBox_->count() == 0) {
        messages_->ShowMessage(Text(texts, "UpdateDeck", "InsertTFCard"),
                               Text(texts, "UpdateDeckDlg", "MessageBoxHint"));
    }
}

void CUsbSelectDiskDlg::FillDriveBox(std::vector<std::string> drives) {
    // The box is a sorted one, and a drive is offered once.
    std::sort(drives.begin(), drives.end());
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    {
        const QSignalBlocker quiet(driveBox_);
        driveBox_->clear();
        for (const std::string& drive : drives) {
            if (!drive.empty()) {
                AddDrive(ToQString(drive));
            }
        }
        driveBox_->setCurrentIndex(driveBox_->count() > 0 ? 0 : -1);
    }
    selectionChanged(driveBox_->currentIndex());
}

// Mount points are long on Linux and end in what tells cards apart: the box shows both ends,
// cut in the middle, then the serial number of the card's identity file, which tells whose card
// it is. Screen readers and the tooltip get the whole path and the serial.
void CUsbSelectDiskDlg::AddDrive(const QString& path) {
    const QString serial = ToQString(ReadCardIdentity(ToStdString(path)).serialNo);
    const QString serialPart = serial.isEmpty() ? QString() : QStringLiteral("  ") + serial;
    const QFontMetrics metrics = driveBox_->fontMetrics();
    const int room = driveBox_->width() - kArrowRoom - metrics.horizontalAdvance(serialPart);
    driveBox_->addItem(ElidedPath(metrics, path, room) + serialPart, path);
    const int index = driveBox_->count() - 1;
    const QString whole = path + serialPart;
    driveBox_->setItemData(index, whole, Qt::ToolTipRole);
    driveBox_->setItemData(index, whole, Qt::AccessibleTextRole);
}

void CUsbSelectDiskDlg::ApplyTexts(const IniDocument& texts) {
    setWindowTitle(ToQString(Text(texts, "SelectUsb", "WindowTitle")));
    promptLabel_->setText(ToQString(Text(texts, "SelectUsb", "SelectUsbText")));
    okButton_->setText(ToQString(Text(texts, "SelectUsb", "Ok")));
    cancelButton_->setText(ToQString(Text(texts, "SelectUsb", "Cancel")));
    NameBox(driveBox_, promptLabel_->text(), promptLabel_);
}

void CUsbSelectDiskDlg::selectionChanged(int index) {
    const QString path = index >= 0 ? driveBox_->itemData(index).toString() : QString();
    session_.cardDrive = ToStdString(path);
    driveBox_->setToolTip(path);
}

}  // namespace updatedeck
