// The card chooser: drives from the drive list, texts from the language file, the selection
// in the session's cardDrive.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "AccessibleTree.h"
#include "GuiFixture.h"
#include "app/Texts.h"
#include "gui/CUsbSelectDiskDlg.h"
#include "session/UpdateSession.h"
#include "storage/CardIdentity.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

using testing::AccessibleTree;
using testing::GuiFixture;
using testing::NamedControl;
using testing::RecordingMessageSink;

// Opens the card chooser on a made-up drive list and checks three results: what its box shows,
// what it puts in session.cardDrive and what it sends to the message sink. The fixture stores
// French in a program folder of its own, and expected texts are mostly looked up in that same
// folder. A test fills drives.result before it builds the chooser and calls Open() before it looks
// at anything. From then on a change of selection reaches the session at once, and closing with
// either button leaves the drive as it is.
class FakeDrives : public DriveList {
  public:
    DriveListResult FindRemovableDrives() const override { return result; }
    // The default is a look-up that succeeds and finds no drive; the test of the English texts
    // relies on it to get the message.
    DriveListResult result{true, {}, {}};
};

class CardChooser : public GuiFixture {
  protected:
    CardChooser() {
        session.appDir = dir.path();
        WriteStoredLanguage(dir.path(), "French");
    }
    // Looks the expected text up in the language file, so a reworded translation does not break
    // the comparisons that use it.
    std::string Text(const char* section, const char* key) const {
        return LoadText(LanguageFile(dir.path(), "French"), section, key);
    }

    // These belong to the fixture and so outlive the chooser, a local of each test that goes on
    // writing to the session after Open().
    SessionState session;
    FakeDrives drives;
    RecordingMessageSink messages;
};

TEST_F(CardChooser, OffersTheDrivesSortedWithTheFirstChosenAndFollowsTheSelection) {
    drives.result.drives = {"/media/F", "/media/E", "/media/F"};
    session.cardDrive = "/media/old";
    CUsbSelectDiskDlg chooser(session, "French", drives, &messages);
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
    CUsbSelectDiskDlg chooser(session, "French", drives, &messages);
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
    CUsbSelectDiskDlg chooser(session, "French", drives, &messages);
    chooser.Open();
    QTimer::singleShot(0, [&] { QTest::mouseClick(chooser.okButton(), Qt::LeftButton); });
    EXPECT_EQ(chooser.exec(), QDialog::Accepted);
    EXPECT_EQ(session.cardDrive, "/run/media/u/CARD");
}

// A small window of its own: Enter and Space press the focused button, Enter in the box is OK,
// and Escape is Cancel, which closes only this window.
TEST_F(CardChooser, KeysPressTheFocusedButtonAndEscapeCancels) {
    drives.result.drives = {"/media/E"};
    CUsbSelectDiskDlg chooser(session, "French", drives, &messages);
    chooser.Open();
    const struct {
        QWidget* target;
        Qt::Key key;
        int result;
    } presses[] = {
        {chooser.okButton(), Qt::Key_Space, QDialog::Accepted},
        {chooser.okButton(), Qt::Key_Return, QDialog::Accepted},
        {chooser.cancelButton(), Qt::Key_Space, QDialog::Rejected},
        {chooser.cancelButton(), Qt::Key_Return, QDialog::Rejected},
        {chooser.driveBox(), Qt::Key_Return, QDialog::Accepted},
        {chooser.driveBox(), Qt::Key_Escape, QDialog::Rejected},
    };
    for (const auto& [target, key, result] : presses) {
        QTimer::singleShot(0, [target, key] {
            target->setFocus();
            QTest::keyClick(target, key);
        });
        // A press that did nothing leaves the window open; this ends it with a result no key
        // gives.
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, &chooser, [&chooser] { chooser.done(7); });
        stuck.start(5000);
        EXPECT_EQ(chooser.exec(), result) << target->objectName().toStdString() << " key " << key;
    }
    EXPECT_EQ(session.cardDrive, "/media/E");
}

// No drive asks for the card; a look-up that failed says so with its reason, since the card may
// well be inserted.
TEST_F(CardChooser, NoDriveAsksForTheCardAndAFailedLookUpSaysItFailed) {
    const std::string title = Text("UpdateDeckDlg", "MessageBoxHint");
    const struct {
        DriveListResult result;
        std::string message;
    } cases[] = {
        {{true, {}, {}}, Text("UpdateDeck", "InsertTFCard")},
        {{false, "mountinfo unreadable", {}},
         FillPlaceholders(Text("UpdateDeck", "DriveLookUpFailed"), {"mountinfo unreadable"})},
    };
    for (const auto& [result, message] : cases) {
        drives.result = result;
        messages.clear();
        session.cardDrive = "/media/old";
        CUsbSelectDiskDlg chooser(session, "French", drives, &messages);
        chooser.Open();
        EXPECT_EQ(messages.lines("|"), std::vector<std::string>{title + "|" + message});
        EXPECT_NE(message.find(result.ok ? "TF" : "mountinfo unreadable"), std::string::npos);
        EXPECT_EQ(chooser.driveBox()->count(), 0);
        EXPECT_TRUE(session.cardDrive.empty());
        // The window stays open with the empty box; OK leaves the drive empty.
        CloseNextModal(QDialog::Accepted);
        EXPECT_EQ(chooser.exec(), QDialog::Accepted);
        EXPECT_TRUE(session.cardDrive.empty());
    }
}

// Whose card each drive holds: the serial of its identity file stands beside the shortened
// mount point, and a screen reader hears the whole path with it.
TEST_F(CardChooser, EachCardShowsItsSerialBesideItsMountPoint) {
    const std::string longCard =
        dir.path() + "/run/media/technician/a-rather-long-folder/made-by-the-desktop/CARD";
    const std::string plainCard = dir.path() + "/E";
    std::filesystem::create_directories(longCard);
    std::filesystem::create_directories(plainCard);
    ASSERT_TRUE(WriteCardIdentity(longCard, {"968390000105", "pw"}).ok);
    drives.result.drives = {longCard, plainCard};
    CUsbSelectDiskDlg chooser(session, "French", drives, &messages);
    chooser.Open();
    QComboBox* box = chooser.driveBox();
    const int withSerial = box->findData(QString::fromStdString(longCard));
    const int without = box->findData(QString::fromStdString(plainCard));
    ASSERT_GE(withSerial, 0);
    ASSERT_GE(without, 0);
    const QString shown = box->itemText(withSerial);
    EXPECT_TRUE(shown.endsWith("CARD  968390000105")) << shown.toStdString();
    EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), box->width());
    EXPECT_FALSE(box->itemText(without).contains("9683")) << "a card without identity";

    box->setCurrentIndex(withSerial);
    EXPECT_EQ(session.cardDrive, longCard);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(access->text(QAccessible::Value).toStdString(), longCard + "  968390000105");
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    box->showPopup();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box->view());
    ASSERT_NE(list, nullptr);
    std::vector<std::string> heard;
    for (int i = 0; i < list->childCount(); ++i) {
        heard.push_back(list->child(i)->text(QAccessible::Name).toStdString());
    }
    EXPECT_NE(std::find(heard.begin(), heard.end(), longCard + "  968390000105"), heard.end());
    box->hidePopup();
}

// Without a language picked the chooser speaks the locale's, as the other windows of the run.
TEST_F(CardChooser, LocalesLanguageWhenNoneIsPickedAndAMessageBoxOfItsOwn) {
    std::filesystem::remove(SysConfigFile(dir.path()));
    const UpdateSession run(dir.path());
    CUsbSelectDiskDlg chooser(session, run.language(), drives);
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
    CUsbSelectDiskDlg chooser(session, "French", drives, &messages);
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
