// The card chooser: drives from the drive list, texts from the language file, the selection
// in the session's cardDrive.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "AccessibleTree.h"
#include "GuiFixture.h"
#include "app/Texts.h"
#include "gui/CUsbSelectDiskDlg.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

using testing::AccessibleTree;
using testing::GuiFixture;
using testing::NamedControl;
using testing::RecordingMessageSink;

class FakeDrives : public DriveList {
  public:
    DriveListResult FindRemovableDrives() const override { return result; }
    DriveListResult result{true, {}, {}};
};

class CardChooser : public GuiFixture {
  protected:
    CardChooser() {
        session.appDir = dir.path();
        WriteStoredLanguage(dir.path(), "French");
    }
    std::string Text(const char* section, const char* key) const {
        return LoadText(LanguageFile(dir.path(), "French"), section, key);
    }

    SessionState session;
    FakeDrives drives;
    RecordingMessageSink messages;
};

TEST_F(CardChooser, OffersTheDrivesSortedWithTheFirstChosenAndFollowsTheSelection) {
    drives.result.drives = {"/media/F", "/media/E", "/media/F"};
    session.cardDrive = "/media/old";
    CUsbSelectDiskDlg chooser(session, drives, &messages);
    chooser.Open();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(chooser.driveBox()->count(), 2);
    EXPECT_EQ(chooser.driveBox()->itemText(0), "/media/E");
    EXPECT_EQ(chooser.driveBox()->itemText(1), "/media/F");
    EXPECT_EQ(session.cardDrive, "/media/E");

    EXPECT_EQ(chooser.windowTitle().toStdString(), Text("SelectUsb", "WindowTitle"));
    EXPECT_EQ(chooser.promptLabel()->text().toStdString(), Text("SelectUsb", "SelectUsbText"));
    EXPECT_EQ(chooser.okButton()->text().toStdString(), Text("SelectUsb", "Ok"));
    EXPECT_EQ(chooser.cancelButton()->text().toStdString(), Text("SelectUsb", "Cancel"));

    chooser.driveBox()->setCurrentIndex(1);
    EXPECT_EQ(session.cardDrive, "/media/F");
    // Cancel closes the window but leaves the choice to the caller.
    QTimer::singleShot(0, [&] { QTest::mouseClick(chooser.cancelButton(), Qt::LeftButton); });
    EXPECT_EQ(chooser.exec(), QDialog::Rejected);
    EXPECT_EQ(session.cardDrive, "/media/F");
}

TEST_F(CardChooser, LongMountPointsAreCutInTheMiddle) {
    const std::string longPath =
        "/run/media/technician/a-rather-long-folder-the-desktop-made/for-removable-media/"
        "TF CARD 968390000105";
    drives.result.drives = {longPath, "/media/E"};
    CUsbSelectDiskDlg chooser(session, drives, &messages);
    chooser.Open();
    QComboBox* box = chooser.driveBox();
    ASSERT_EQ(box->count(), 2);
    box->setCurrentIndex(1);
    const QString shown = box->itemText(1);
    EXPECT_TRUE(shown.endsWith(" 968390000105")) << "the serial number stays in sight";
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << "the folders between give way";
    EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), box->width());
    EXPECT_EQ(box->toolTip().toStdString(), longPath);
    EXPECT_EQ(session.cardDrive, longPath) << "the chosen drive is the whole path";
    box->setCurrentIndex(0);
    EXPECT_EQ(box->itemText(0), "/media/E") << "a short path is shown whole";
    EXPECT_EQ(session.cardDrive, "/media/E");
}

TEST_F(CardChooser, OkKeepsTheChosenDrive) {
    drives.result.drives = {"/run/media/u/CARD"};
    CUsbSelectDiskDlg chooser(session, drives, &messages);
    chooser.Open();
    QTimer::singleShot(0, [&] { QTest::mouseClick(chooser.okButton(), Qt::LeftButton); });
    EXPECT_EQ(chooser.exec(), QDialog::Accepted);
    EXPECT_EQ(session.cardDrive, "/run/media/u/CARD");
}

TEST_F(CardChooser, NoDriveOrAFailedLookUpAsksForTheCard) {
    const std::string expected =
        Text("UpdateDeckDlg", "MessageBoxHint") + "|" + Text("UpdateDeck", "InsertTFCard");
    for (const DriveListResult& result :
         {DriveListResult{true, {}, {}}, DriveListResult{false, "unreadable", {}}}) {
        drives.result = result;
        messages.clear();
        session.cardDrive = "/media/old";
        CUsbSelectDiskDlg chooser(session, drives, &messages);
        chooser.Open();
        EXPECT_EQ(messages.lines("|"), std::vector<std::string>{expected});
        EXPECT_EQ(chooser.driveBox()->count(), 0);
        EXPECT_TRUE(session.cardDrive.empty());
        // The window stays open with the empty box; OK leaves the drive empty.
        CloseNextModal(QDialog::Accepted);
        EXPECT_EQ(chooser.exec(), QDialog::Accepted);
        EXPECT_TRUE(session.cardDrive.empty());
    }
}

// Nothing picked: the locale's language (German here), as every other window would speak.
TEST_F(CardChooser, LocaleLanguageWhenNoneIsStoredAndAMessageBoxOfItsOwn) {
    std::filesystem::remove(SysConfigFile(dir.path()));
    CUsbSelectDiskDlg chooser(session, drives);
    QString shownText;
    QTimer::singleShot(0, [&] {
        if (auto* box = QApplication::activeModalWidget()) {
            shownText = box->findChild<QLabel*>("qt_msgbox_label")->text();
            static_cast<QDialog*>(box)->accept();
        }
    });
    chooser.Open();
    const std::string german = LanguageFile(dir.path(), "German");
    EXPECT_EQ(shownText.toStdString(), LoadText(german, "UpdateDeck", "InsertTFCard"));
    EXPECT_EQ(chooser.windowTitle().toStdString(), LoadText(german, "SelectUsb", "WindowTitle"));
}

// The drive box is named after its label, not after the drive it shows, which is its value.
TEST_F(CardChooser, EveryControlHasANameInTheAccessibilityTree) {
    drives.result.drives = {"/media/E"};
    CUsbSelectDiskDlg chooser(session, drives, &messages);
    chooser.Open();
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    const AccessibleTree tree(&chooser);
    const std::vector<NamedControl> controls = {
        {QAccessible::StaticText, "Lecteur de la carte TF :"},
        {QAccessible::ComboBox, "Lecteur de la carte TF"},
        {QAccessible::Button, "OK"},
        {QAccessible::Button, "Annuler"},
    };
    EXPECT_EQ(tree.Missing(controls), std::vector<std::string>{});
    EXPECT_EQ(tree.UnnamedControls(), std::vector<std::string>{});
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(chooser.driveBox());
    EXPECT_EQ(box->text(QAccessible::Value).toStdString(), "/media/E");
}

}  // namespace
}  // namespace updatedeck
