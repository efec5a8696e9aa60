// The main window against a catalogue service in memory: the variant layouts, the variant
// change, the language boxes, the version choices, the keyboard rules and the device line.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "AccessibleTree.h"
#include "FakeWindowCatalogueService.h"
#include "GuiFixture.h"
#include "app/Texts.h"
#include "gui/CComboListCtrl.h"
#include "gui/CInPlaceCombo.h"
#include "gui/CUpdateDeckDlg.h"
#include "session/UpdateSession.h"
#include "storage/CardIdentity.h"
#include "storage/InstallHistory.h"
#include "storage/InstalledVersions.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

using testing::AccessibleTree;
using testing::FakeWindowCatalogueService;
using testing::GuiFixture;
using testing::NamedControl;
using testing::RecordingMessageSink;
using testing::TempDir;

class MainWindow : public GuiFixture {
  protected:
    MainWindow() {
        context.session.appDir = dir.path();
        context.session.userId = "42";
        context.session.token = "token";
        // The language lives in two places, the stored setting in the folder and the running
        // session. Tests that change it make both calls before they open a window, so that the two
        // agree.
        WriteStoredLanguage(dir.path(), "English");
        session.SetLanguage("English");
        // One public entry for each mode. The list's first row is "Scanner OBDII" while an OBD
        // variant is chosen and "Scanner NoOBD" otherwise. Their version histories are empty, so
        // these rows offer no choice of version.
        service.publicEntries = {{7, "Scanner OBDII", "V1.10", {}},
                                 {8, "Scanner NoOBD", "V1.20", {}}};
        // BENZ has three versions so that a version limit can be seen at work: one variant has to
        // skip V11.30 and take V11.20, another takes V11.30. Each entry gives an id, a name, the
        // latest version and the history, newest first.
        service.diagEntries = {{11, "BENZ", "V11.30", {"V11.30", "V11.20", "V11.10"}},
                               {12, "SMART", "V2.10", {"V2.10", "V2.00"}},
                               {13, "SPRINTER", "V3.00", {"V3.00"}}};
    }

    // The serial number decides the layout, so it goes into the session before the window is
    // built. The caller owns the window. The exposure check is an EXPECT because gtest's ASSERT
    // macros can only be used in functions that return void.
    std::unique_ptr<CUpdateDeckDlg> OpenWindow(const std::string& serial) {
        context.session.serialNo = serial;
        context.session.serialText = serial;
        MainWindowParts parts;
        parts.soap = &service;
        parts.messages = &messages;
        // Reports no port, so the window behaves as if no scanner had been found, and counts the
        // calls so that a test can tell how often it looked.
        parts.findDevicePort = [this] {
            ++portLookups;
            return std::string();
        };
        // Records the status instead of ending the process, which would take the test run with it.
        // The window therefore lives on after Exit, and a test can go on using it.
        parts.exitProcess = [this](int status) { exitStatus = status; };
        parts.startDownload = [this](CUpdateDeckDlg&) { ++downloads; };
        parts.prefetch = false;
        parts.watchDevices = false;
        auto window = std::make_unique<CUpdateDeckDlg>(session, parts);
        window->Open();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Captions come in the order of the ids listed here, not by position on screen, so expected
    // lists must follow the same order. isHidden asks whether the radio itself was hidden; unlike
    // isVisible, it does not depend on the parents being shown.
    static std::vector<std::string> ShownRadios(const CUpdateDeckDlg& window) {
        std::vector<std::string> captions;
        for (const VariantRadio id :
             {VariantRadio::BenzObd, VariantRadio::NoObd, VariantRadio::Sprinter,
              VariantRadio::Smart, VariantRadio::BenzNoObd}) {
            if (!window.controls().radio(id)->isHidden()) {
                captions.push_back(window.controls().radio(id)->text().toStdString());
            }
        }
        return captions;
    }
    static std::vector<std::string> Items(const QComboBox* box) {
        std::vector<std::string> items;
        for (int i = 0; i < box->count(); ++i) {
            items.push_back(box->itemText(i).toStdString());
        }
        return items;
    }
    // One column's text from top to bottom: column 0 holds the names, 1 the version to install and
    // 2 the installed version. A list without rows gives an empty vector.
    static std::vector<std::string> Column(const CUpdateDeckDlg& window, int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < window.controls().list->rowCount(); ++row) {
            cells.push_back(window.controls().list->CellText(row, column).toStdString());
        }
        return cells;
    }
    // Buttons take clicks on their indicator and caption, not on the empty rest of the widget.
    static void ClickBox(QAbstractButton* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Reads the expected wording from the English language file, so that tests need not copy it.
    // It does not follow the session's language, so it matches only windows opened in English.
    std::string Text(const char* key) const {
        return LoadText(LanguageFile(dir.path(), "English"), "UpdateDeckDlg", key);
    }

    UpdateSession session{dir.path()};
    // Refers into the session, so it must be declared after it: members are initialised in the
    // order of their declaration.
    AppContext& context = session.context();
    FakeWindowCatalogueService service;
    RecordingMessageSink messages;
    // -1 means that no exit was asked for. The window passes 1 when it ends the program, so the
    // two cannot be confused.
    int exitStatus = -1;
    int downloads = 0;
    int portLookups = 0;
};

TEST_F(MainWindow, LayoutsBySerialNumber) {
    struct Case {
        const char* serial;
        std::vector<std::string> radios;
        // Also stands for the device line, which is shown in the same layouts as the combination
        // box.
        bool combinationShown;
        bool checkBoxesShown;
    };
    // The serial numbers cover the layouts: ...101 has five radios, ...113 one, ...105 two, while
    // ...117 and the 9781 number have no radios but a row of language check boxes. The first
    // radio's caption changes too: "Benz+OBDII" among five, plain "OBDII" in the smaller sets.
    const Case cases[] = {
        {"968390000101",
         {"Benz+OBDII", "NoOBDII", "Sprinter+OBDII", "Smart+OBDII", "BENZ+NoOBDII"},
         true,
         false},
        {"968390000113", {"OBDII"}, true, false},
        {"968390000105", {"OBDII", "NoOBDII"}, true, false},
        {"968390000117", {}, false, true},
        {"978190000001", {}, false, true},
    };
    for (const Case& c : cases) {
        const auto window = OpenWindow(c.serial);
        EXPECT_EQ(ShownRadios(*window), c.radios) << c.serial;
        // The first radio is checked even in the check box layouts, where it is hidden. The model
        // is in OBD mode in these layouts as well.
        EXPECT_TRUE(window->controls().radio(VariantRadio::BenzObd)->isChecked()) << c.serial;
        EXPECT_EQ(!window->controls().combinationBox->isHidden(), c.combinationShown) << c.serial;
        EXPECT_EQ(!window->controls().deviceLine->isHidden(), c.combinationShown) << c.serial;
        // Where the line is shown it speaks from the start, before any plug.
        EXPECT_EQ(window->controls().deviceLine->text().toStdString(),
                  c.combinationShown ? Text("DeviceExitInfo") : "")
            << c.serial;
        EXPECT_EQ(!window->controls().languageCheckBox(1001)->isHidden(), c.checkBoxesShown)
            << c.serial;
        EXPECT_EQ(!window->controls().languageCheckBox(6)->isHidden(), c.checkBoxesShown)
            << c.serial;
        EXPECT_TRUE(window->model().obdMode()) << c.serial;
        EXPECT_FALSE(window->controls().serialBox->isEnabled()) << c.serial;
        EXPECT_EQ(window->controls().serialBox->currentText().toStdString(), c.serial);
        EXPECT_GE(window->controls().list->rowCount(), 1) << c.serial;
    }
}

TEST_F(MainWindow, BenzFamilyOpensWithObdCombinationsAndChangesVariant) {
    const auto window = OpenWindow("968390000101");
    const std::vector<std::string> obd = Items(window->controls().combinationBox);
    // An ASSERT, because an empty list would pass the sorting and prefix checks below without
    // testing anything.
    ASSERT_EQ(obd.size(), 13u);
    EXPECT_TRUE(std::is_sorted(obd.begin(), obd.end()));
    for (const std::string& item : obd) {
        // rfind with position 0 can match only at the very start, so this is a prefix test:
        // "OBDII+X" gives 0, "X+OBDII+" gives npos.
        EXPECT_EQ(item.rfind("OBDII+", 0), 0u) << item;
    }
    EXPECT_EQ(window->controls().combinationBox->currentIndex(), 0);
    // Two rows out of five entries: the public one for the mode and the diagnostic one for the
    // variant. SMART and SPRINTER are left out, as they belong to other radios.
    EXPECT_EQ(Column(*window, 0), (std::vector<std::string>{"Scanner OBDII", "BENZ"}));
    // The history is V11.30, V11.20, V11.10. The first is over this variant's limit, so the next
    // one down is offered.
    EXPECT_EQ(window->controls().list->CellText(1, 1).toStdString(), "V11.20")
        << "V11.30 is past the last version this variant may install";

    ClickBox(window->controls().radio(VariantRadio::BenzNoObd));
    EXPECT_FALSE(window->controls().radio(VariantRadio::BenzObd)->isChecked());
    EXPECT_TRUE(window->controls().radio(VariantRadio::BenzNoObd)->isChecked());
    EXPECT_FALSE(window->model().obdMode());
    // Read again after the click, because the change of variant refills the box. The number of
    // combinations stays at 13, but none of them begins with OBDII now.
    const std::vector<std::string> noObd = Items(window->controls().combinationBox);
    EXPECT_EQ(noObd.size(), 13u);
    EXPECT_EQ(std::count_if(noObd.begin(), noObd.end(),
                            [](const std::string& item) { return item.starts_with("OBDII"); }),
              0);
    EXPECT_EQ(Column(*window, 0), (std::vector<std::string>{"Scanner NoOBD", "BENZ"}));
    EXPECT_EQ(window->controls().list->CellText(1, 1).toStdString(), "V11.30")
        << "the catalogue's latest version, not the history's first";

    // Going from a NoOBD variant to an OBD one must bring back the other public row as well as
    // change the diagnostic one. The label then counts both rows.
    ClickBox(window->controls().radio(VariantRadio::Sprinter));
    EXPECT_EQ(Column(*window, 0), (std::vector<std::string>{"Scanner OBDII", "SPRINTER"}));
    EXPECT_EQ(window->controls().countLabel->text().toStdString(),
              Text("SoftwareTotal") + " 2 " + Text("SoftwareNum"));
}

TEST_F(MainWindow, CountLabelCountsTheRowsShown) {
    // BMW has no history: the catalogue skips it, though its position still counts there.
    service.diagEntries = {{21, "AUDI", "V2.10", {"V2.10"}},
                           {22, "BMW", "V5.00", {}},
                           {23, "FORD", "V1.00", {"V1.00"}}};
    const auto window = OpenWindow("968390000105");
    // AUDI and FORD sit at positions 0 and 2 of the diagnostic answer. With the public row they
    // make three rows, so a label that took its number from the last position plus the public row
    // would show 4.
    ASSERT_EQ(Column(*window, 0), (std::vector<std::string>{"Scanner OBDII", "AUDI", "FORD"}));
    EXPECT_EQ(window->controls().countLabel->text().toStdString(),
              Text("SoftwareTotal") + " 3 " + Text("SoftwareNum"));

    // The other variant: the public row of its group alone.
    service.diagEntries.clear();
    ClickBox(window->controls().radio(VariantRadio::NoObd));
    EXPECT_EQ(Column(*window, 0), std::vector<std::string>{"Scanner NoOBD"});
    EXPECT_EQ(window->controls().countLabel->text().toStdString(),
              Text("SoftwareTotal") + " 1 " + Text("SoftwareNum"));
}

// Signed in with a card entry, the list shows what that card holds where the install history
// knows it, and "Version.ini"'s versions, what this PC last installed anywhere, elsewhere.
TEST_F(MainWindow, InstalledColumnShowsTheCardSignedInWith) {
    TempDir card;
    // Makes the temporary folder pass for a card with this serial number. The history is later
    // looked up for that card.
    ASSERT_TRUE(WriteCardIdentity(card.path(), {"968390000105", "pw"}).ok);
    ASSERT_TRUE(WriteInstalledVersion(dir.path(), "AUDI", "V1.90").ok);
    ASSERT_TRUE(WriteInstalledVersion(dir.path(), "FORD", "V0.90").ok);
    // The record's path differs from the temporary card folder on purpose: the same card can be
    // mounted elsewhere another day, so the match has to come from the serial number and not from
    // the path.
    InstallRecord record;
    record.time = "2026-12-14T20:52:33Z";
    record.target = {InstallTarget::Kind::Card, "968390000105", "/media/user/CARD"};
    record.name = "AUDI";
    record.to = "V2.00";
    record.installed = true;
    ASSERT_TRUE(InstallHistory::InAppDir(dir.path()).Append(record).ok);
    service.diagEntries = {{21, "AUDI", "V2.10", {"V2.10", "V2.00"}},
                           {23, "FORD", "V1.00", {"V1.00"}}};
    // Has to be set before the window opens, as the installed column is filled during the opening
    // load.
    context.session.cardDrive = card.path();
    const auto window = OpenWindow("968390000105");
    ASSERT_EQ(Column(*window, 0), (std::vector<std::string>{"Scanner OBDII", "AUDI", "FORD"}));
    // The scanner row has neither source and stays empty. AUDI has both, and the card's V2.00 wins
    // over V1.90 from this PC. FORD has no record for the card, so V0.90 stands in.
    EXPECT_EQ(Column(*window, 2), (std::vector<std::string>{"", "V2.00", "V0.90"}));
    // The two kinds of value look different, and the stand-in says where it comes from.
    CComboListCtrl* list = window->controls().list;
    // Collects what sets a cell apart by eye and by ear: the text colour and the description that
    // a screen reader gets. Colour alone would not reach somebody who cannot see it.
    const auto look = [&](int row) {
        const QTableWidgetItem* cell = list->item(row, 2);
        return std::pair(cell->foreground().color(),
                         cell->data(Qt::AccessibleDescriptionRole).toString().toStdString());
    };
    const auto [recordedColour, recordedTip] = look(1);
    const auto [thisPcColour, thisPcTip] = look(2);
    EXPECT_TRUE(recordedTip.empty());
    EXPECT_EQ(thisPcTip, Text("InstalledFromThisPc"));
    EXPECT_TRUE(list->item(2, 2)->toolTip().contains("Version.ini"));
    EXPECT_TRUE(list->item(1, 2)->toolTip().isEmpty());
    EXPECT_NE(thisPcColour, recordedColour);
    const QPalette palette = list->palette();
    // The grey must lie strictly between the text colour and the background in lightness. Written
    // this way round, the two checks need a palette with dark text on a light ground.
    EXPECT_LT(palette.color(QPalette::Text).lightness(), thisPcColour.lightness()) << "greyed";
    EXPECT_LT(thisPcColour.lightness(), palette.color(QPalette::Base).lightness()) << "readable";
}

TEST_F(MainWindow, LoadShowsTheWaitCursorAndHeldBackControls) {
    const auto window = OpenWindow("968390000105");
    // The defaults are the opposite of what is expected during a load, so a field that was never
    // filled in makes the test fail.
    struct Seen {
        bool downloadEnabled = true;
        bool radioEnabled = true;
        bool listEnabled = true;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        std::string count;
    };
    std::vector<Seen> seen;
    // Set after the window has opened, so the opening load is not recorded and the click below is
    // the first to reach it.
    service.duringPublicQuery = [&] {
        // The query runs on a worker thread, while widgets may only be read on the GUI thread. The
        // blocking connection holds the query until the snapshot is taken, so the load is surely
        // still going on. It relies on the window handling events while it waits; otherwise both
        // threads would wait for each other.
        QMetaObject::invokeMethod(
            window.get(),
            [&] {
                seen.push_back({window->controls().downloadButton->isEnabled(),
                                window->controls().radio(VariantRadio::BenzObd)->isEnabled(),
                                window->controls().list->isEnabled(), window->cursor().shape(),
                                window->controls().countLabel->text().toStdString()});
            },
            Qt::BlockingQueuedConnection);
    };
    ClickBox(window->controls().radio(VariantRadio::NoObd));
    // The click returns only when the load is over, so no waiting is needed here. One snapshot
    // means one public query for one change of variant.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].downloadEnabled);
    EXPECT_FALSE(seen[0].radioEnabled);
    EXPECT_FALSE(seen[0].listEnabled);
    EXPECT_EQ(seen[0].cursor, Qt::WaitCursor);
    EXPECT_EQ(seen[0].count, Text("SoftwareTotal") + " 0 " + Text("SoftwareNum"))
        << "the emptied list is counted at once";

    EXPECT_TRUE(window->controls().downloadButton->isEnabled());
    EXPECT_TRUE(window->controls().radio(VariantRadio::BenzObd)->isEnabled());
    // The end of a load must not enable everything without exception: the serial box was disabled
    // before and stays so.
    EXPECT_FALSE(window->controls().serialBox->isEnabled());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    // Qt takes the focus away from a widget that is disabled, as the radios are during a load, so
    // the window has to give it back afterwards.
    EXPECT_EQ(window->focusWidget(), window->controls().radio(VariantRadio::NoObd))
        << "the focus stays with the button clicked";
}

// Every header shows its whole text and the columns together fit the list, in every language.
static void ExpectColumnsFit(const CUpdateDeckDlg& window, const std::string& language) {
    const CComboListCtrl* list = window.controls().list;
    const QHeaderView* header = list->horizontalHeader();
    int total = 0;
    for (int column = 0; column < list->columnCount(); ++column) {
        const QString title = list->horizontalHeaderItem(column)->text();
        // Measured with the header's own font, which need not be the list's. Translated titles
        // differ in length, so a fixed width that suits one language can cut off another.
        const int needed = header->fontMetrics().horizontalAdvance(title);
        EXPECT_GE(list->columnWidth(column), needed) << language << " " << title.toStdString();
        total += list->columnWidth(column);
    }
    // The viewport is the area left inside the frame and beside a vertical scroll bar. Columns
    // that fit in it need no horizontal scrolling.
    EXPECT_LE(total, list->viewport()->width()) << language;
}

TEST_F(MainWindow, ColumnsShowTheirHeadersInEveryLanguage) {
    service.diagEntries = {{21, "AUDI", "V2.10", {"V2.10"}}};
    for (const char* language : {"English", "German", "Chinese", "Russian", "Portuguese"}) {
        // The language must be in place before the window is built. Each pass opens a new window
        // and drops it at the end of the pass.
        WriteStoredLanguage(dir.path(), language);
        session.SetLanguage(language);
        const auto window = OpenWindow("968390000105");
        ExpectColumnsFit(*window, language);
    }
}

TEST_F(MainWindow, EnlargedWindowGivesTheListTheRoom) {
    const auto window = OpenWindow("968390000105");
    const QSize smallest = window->size();
    // The window opens at its minimum size, so the positions taken now are those of the smallest
    // layout and serve as the base for both resizes below.
    EXPECT_EQ(window->minimumSize(), smallest);
    EXPECT_GT(window->maximumWidth(), smallest.width());
    const auto placeOf = [&](QWidget* control) { return control->geometry(); };
    const QRect list = placeOf(window->controls().list);
    const QRect download = placeOf(window->controls().downloadButton);
    const QRect bar = placeOf(window->controls().progressBar);
    const QRect serial = placeOf(window->controls().serialBox);
    const QRect combination = placeOf(window->controls().combinationBox);
    const QRect count = placeOf(window->controls().countLabel);

    const QSize grown(300, 200);
    window->resize(smallest + grown);
    // adjusted moves the right and bottom edges only, so the list takes up all the added space.
    // The button keeps its size and follows the bottom right corner, the bar moves down and
    // widens, the combination box moves right, the count moves down, and the serial box stays put.
    EXPECT_EQ(placeOf(window->controls().list), list.adjusted(0, 0, 300, 200));
    EXPECT_EQ(placeOf(window->controls().downloadButton), download.translated(300, 200));
    EXPECT_EQ(placeOf(window->controls().progressBar),
              bar.translated(0, 200).adjusted(0, 0, 300, 0));
    EXPECT_EQ(placeOf(window->controls().serialBox), serial);
    EXPECT_EQ(placeOf(window->controls().combinationBox), combination.translated(300, 0));
    EXPECT_EQ(placeOf(window->controls().countLabel), count.translated(0, 200));
    ExpectColumnsFit(*window, "English enlarged");

    // The request goes below the minimum and is held at it. The list must return to exactly its
    // first geometry, so growing and shrinking leave no drift.
    window->resize(smallest - QSize(100, 100));
    EXPECT_EQ(window->size(), smallest) << "no smaller than the layout";
    EXPECT_EQ(placeOf(window->controls().list), list);
}

// Screen readers and UI automation find every control by a name in the window's language: the
// captions, the labels' captions for the boxes and the bar, and names of their own for the
// list, the combination box and the progress line. The version editor is named after its column.
TEST_F(MainWindow, EveryControlHasANameInTheAccessibilityTree) {
    using Role = QAccessible::Role;
    struct Case {
        const char* language;
        const char* serial;
        std::vector<NamedControl> controls;
    };
    // A label keeps its colon, while the box named after it drops it: "Serial number:" and "Serial
    // number". The lists need not be complete, as Missing reports just the expected controls it
    // cannot find; UnnamedControls catches the nameless ones.
    const std::vector<NamedControl> english = {
        {Role::StaticText, "Serial number:"},
        {Role::ComboBox, "Serial number"},
        {Role::StaticText, "System and languages:"},
        {Role::RadioButton, "Benz+OBDII"},
        {Role::RadioButton, "NoOBDII"},
        {Role::RadioButton, "Sprinter+OBDII"},
        {Role::RadioButton, "Smart+OBDII"},
        {Role::RadioButton, "BENZ+NoOBDII"},
        {Role::ComboBox, "Language combination"},
        {Role::Table, "Software list"},
        {Role::StaticText, "Progress:"},
        {Role::ProgressBar, "Progress"},
        {Role::StaticText, "Progress details"},
        {Role::Button, "Download"},
        {Role::Button, "Exit"},
    };
    const std::vector<NamedControl> german = {
        {Role::ComboBox, "Seriennummer"},
        {Role::CheckBox, "Englisch"},
        {Role::CheckBox, "Französisch"},
        {Role::CheckBox, "Deutsch"},
        {Role::CheckBox, "Russisch"},
        {Role::CheckBox, "Spanisch"},
        {Role::CheckBox, "Italienisch"},
        {Role::CheckBox, "Portugiesisch"},
        {Role::Table, "Softwareliste"},
        {Role::ProgressBar, "Fortschritt"},
        {Role::StaticText, "Fortschrittsdetails"},
        {Role::Button, "Herunterladen"},
        {Role::Button, "Beenden"},
    };
    // The two cases also cover both kinds of layout: English with the five radios and the
    // combination box, German with the check boxes.
    const Case cases[] = {{"English", "968390000101", english}, {"German", "978190000001", german}};
    for (const Case& c : cases) {
        WriteStoredLanguage(dir.path(), c.language);
        session.SetLanguage(c.language);
        const auto window = OpenWindow(c.serial);
        const AccessibleTree tree(window.get());
        EXPECT_EQ(tree.Missing(c.controls), std::vector<std::string>{}) << c.language;
        EXPECT_EQ(tree.UnnamedControls(), std::vector<std::string>{}) << c.language;
        // The count speaks what it shows.
        const std::string count = window->controls().countLabel->text().toStdString();
        EXPECT_FALSE(count.empty()) << c.language;
        EXPECT_EQ(tree.Missing({{Role::StaticText, count}}), std::vector<std::string>{});
    }

    // The loop ends in German, and the editor's name is compared with English text below.
    WriteStoredLanguage(dir.path(), "English");

    session.SetLanguage("English");
    const auto window = OpenWindow("968390000101");
    CComboListCtrl* list = window->controls().list;
    // Row 1, column 1 is the version cell of the first diagnostic entry. The editor is fetched
    // after this call, once the cell is open.
    list->OpenCell(1, 1);
    ASSERT_NE(list->choiceEditor(), nullptr);
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(list->choiceEditor());
    // Name and value must both be there: the name says which column is being edited, the value
    // which version is chosen at the moment.
    EXPECT_EQ(editor->text(QAccessible::Name).toStdString(), "Version to Install");
    EXPECT_EQ(editor->text(QAccessible::Value).toStdString(),
              list->choiceEditor()->currentText().toStdString());
}

TEST_F(MainWindow, VersionCellOffersTheRowsChoices) {
    service.diagEntries = {{21, "AUDI", "V2.10", {"V2.10", "V2.00"}},
                           {22, "BMW", "V5.00", {"V5.00"}}};
    const auto window = OpenWindow("968390000105");
    CComboListCtrl* list = window->controls().list;
    ASSERT_EQ(list->rowCount(), 3);
    // visualRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the list around it.
    const QPoint cell = list->visualRect(list->model()->index(1, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    CInPlaceCombo* editor = list->choiceEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isEditing());
    EXPECT_TRUE(editor->view()->isVisible()) << "the first click shows the choices";
    // The version list's trailing comma gives no empty choice that would blank the version.
    EXPECT_EQ(Items(editor), (std::vector<std::string>{"V2.10", "V2.00"}));
    EXPECT_EQ(editor->currentText(), "V2.10");

    // Escape belongs to the open editor: the old text comes back and the program goes on.
    QTest::keyClick(editor->view(), Qt::Key_Down);
    QTest::keyClick(editor->view(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(list->CellText(1, 1), "V2.10");
    EXPECT_EQ(exitStatus, -1);

    // The public row has no history, so a click on its version opens no editor.
    const QPoint publicCell = list->visualRect(list->model()->index(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, publicCell);
    EXPECT_FALSE(editor->isEditing());
}

// Names and versions come from the services: markup in them is shown as written, and the
// lines that report a run or the scanner never render it.
// A service that answers the diagnostic list with a SOAP Fault: the window tells it, naming the
// query and the fault's text, and its count label says the list is incomplete until a load
// brings it whole.
TEST_F(MainWindow, AFailedQueryIsToldAndTheListMarkedIncomplete) {
    const std::string fault = "Server was unable to process request. ---> Object reference";
    // Makes the diagnostic query alone fail. The public query still answers, which is why the list
    // keeps one row and the label counts 1.
    service.diagFailure =
        SoapCallOutcome{false, 12, SoapFaultRecord{"soap:Server", fault}, 5, std::nullopt};
    const auto window = OpenWindow("968390000105");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{FillPlaceholders(
                                    Text("QueryFailed"), {"queryLatestDiagSofts", fault})});
    const std::string whole = Text("SoftwareTotal") + " 1 " + Text("SoftwareNum");
    EXPECT_EQ(window->controls().countLabel->text().toStdString(),
              whole + " " + Text("ListIncomplete"));

    service.diagFailure.reset();
    // The OBD radio is already checked, and clicking it would change nothing. Going to the other
    // variant and back forces a new load of the same list.
    ClickBox(window->controls().radio(VariantRadio::NoObd));
    ClickBox(window->controls().radio(VariantRadio::BenzObd));
    // The public row plus BENZ, SMART and SPRINTER: this serial number has no family radios, so
    // its list is not narrowed to one of them.
    EXPECT_EQ(window->controls().countLabel->text().toStdString(),
              Text("SoftwareTotal") + " 4 " + Text("SoftwareNum"));
    // Still the message from the opening: loads that succeed report nothing.
    EXPECT_EQ(messages.count(), 1u);
}

TEST_F(MainWindow, ServiceTextIsShownAsWritten) {
    // A link and bold text, which a rich text widget would render, leaving just "AUDI" to be seen.
    const std::string name = "<a href=\"http://x.example/\"><b>AUDI</b></a>";
    service.diagEntries = {{21, name, "<i>V2.10</i>", {"<i>V2.10</i>"}}};
    const auto window = OpenWindow("968390000105");
    ASSERT_EQ(window->controls().list->rowCount(), 2);
    EXPECT_EQ(window->controls().list->CellText(1, 0).toStdString(), name);
    EXPECT_EQ(window->controls().list->CellText(1, 1).toStdString(), "<i>V2.10</i>");
    // A QLabel guesses the format by default and renders text that looks like HTML. The plain
    // format has to be set on each label that may show text from outside.
    for (QLabel* label : {window->controls().deviceLine, window->controls().countLabel,
                          window->controls().progressText}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
}

TEST_F(MainWindow, CheckBoxLayoutStartsWithTheInterfaceLanguage) {
    struct Case {
        const char* language;
        std::vector<std::string> selection;
    };
    // French ticks the box with id 4 and English the one with 1001. Chinese starts with nothing
    // ticked, so an empty selection is a valid start.
    const Case cases[] = {{"French", {"4"}}, {"Chinese", {}}, {"English", {"1001"}}};
    for (const Case& c : cases) {
        WriteStoredLanguage(dir.path(), c.language);
        session.SetLanguage(c.language);
        const auto window = OpenWindow("968390000117");
        EXPECT_EQ(window->state().languageSelection(), c.selection) << c.language;
        // The selection is held in the window's state and in the current variant, and the two must
        // agree from the start.
        EXPECT_EQ(window->state().CurrentVariant().languageSelection, c.selection) << c.language;
    }

    // Chinese again, so that the selection starts empty and holds nothing but what the clicks
    // below put there.
    WriteStoredLanguage(dir.path(), "Chinese");

    session.SetLanguage("Chinese");
    const auto window = OpenWindow("978190000001");
    ClickBox(window->controls().languageCheckBox(1001));
    ClickBox(window->controls().languageCheckBox(1));
    // The ids are not sorted: 1001 stands before 1. Code that compares selections must take the
    // order into account.
    EXPECT_EQ(window->state().languageSelection(), (std::vector<std::string>{"1001", "1"}));
    ClickBox(window->controls().languageCheckBox(1001));
    EXPECT_EQ(window->state().languageSelection(), std::vector<std::string>{"1"});
}

// The list is a single stop between its neighbours, and in it Space opens the version choice
// where it presses no button elsewhere.
TEST_F(MainWindow, TheListIsOneTabStopDrivenByKeys) {
    service.diagEntries = {{21, "AUDI", "V2.10", {"V2.10", "V2.00", "V1.90"}},
                           {22, "BMW", "V5.00", {"V5.00"}}};
    const auto window = OpenWindow("968390000105");
    CComboListCtrl* list = window->controls().list;
    ASSERT_EQ(list->rowCount(), 3);
    // Sends the key to whatever has the focus and returns whatever has it afterwards, so a row of
    // calls follows the focus as a user would. This needs an active window, which OpenWindow sees
    // to.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    };
    window->controls().downloadButton->setFocus();
    // Shift+Tab reaches Qt widgets as Key_Backtab with the Shift modifier, not as Key_Tab.
    EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), list);
    QWidget* before = press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(before, nullptr);
    // The second step back must leave the list for good. A cell or an editor inside it taking the
    // focus would count as one more stop.
    EXPECT_FALSE(before == list || list->isAncestorOf(before));
    EXPECT_EQ(press(Qt::Key_Tab), list);
    EXPECT_EQ(press(Qt::Key_Tab), window->controls().downloadButton);

    list->setFocus();
    list->setCurrentCell(1, 0);
    press(Qt::Key_Right);
    EXPECT_EQ(list->currentColumn(), 1);
    press(Qt::Key_Space);
    CInPlaceCombo* editor = list->choiceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isEditing() && editor->view()->isVisible());
    EXPECT_EQ(Items(editor), (std::vector<std::string>{"V2.10", "V2.00", "V1.90"}));
    // While the choices are open the keys belong to the popup's view. Down goes from V2.10 to
    // V2.00, and Return accepts it.
    QTest::keyClick(editor->view(), Qt::Key_Down);
    QTest::keyClick(editor->view(), Qt::Key_Return);
    EXPECT_EQ(list->CellText(1, 1), "V2.00");
    // The focus must come back to the list, or the user would have to find the way there again
    // after each choice. The Return that accepted the version must not reach a button either, as
    // the counters below show.
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(exitStatus, -1);
    EXPECT_EQ(downloads, 0);
}

// The keyboard finishes the job: Return, keypad Enter and Space press the focused button; Enter
// anywhere else starts nothing, since the window has no default button.
TEST_F(MainWindow, KeysPressTheFocusedButtonAndEnterElsewhereStartsNothing) {
    const auto window = OpenWindow("968390000105");
    QPushButton* download = window->controls().downloadButton;
    // The main Return key and the keypad's Enter are different key codes in Qt, so both are tried
    // on the button. The last column is the number of downloads that this one press should start.
    const struct {
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int downloads;
    } presses[] = {
        {download, Qt::Key_Return, {}, 1},
        {download, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {download, Qt::Key_Space, {}, 1},
        {window->controls().list, Qt::Key_Return, {}, 0},
        {window->controls().radio(VariantRadio::NoObd), Qt::Key_Return, {}, 0},
        {window->controls().combinationBox, Qt::Key_Enter, Qt::KeypadModifier, 0},
    };
    for (const auto& [target, key, modifiers, expected] : presses) {
        // Set back for each row, so that a count belongs to one press and does not add up over the
        // table.
        downloads = 0;
        target->setFocus();
        QTest::keyClick(target, key, modifiers);
        EXPECT_EQ(downloads, expected) << target->objectName().toStdString() << " key " << key;
    }
    EXPECT_EQ(exitStatus, -1);
}

// Download and Exit have an Alt+letter of their own in every language.
TEST_F(MainWindow, DownloadAndExitHaveMnemonicsInEveryLanguage) {
    for (const char* language : {"English", "German", "Chinese", "French", "Italian", "Portuguese",
                                 "Russian", "Spanish"}) {
        WriteStoredLanguage(dir.path(), language);
        session.SetLanguage(language);
        const auto window = OpenWindow("968390000105");
        // Qt derives a button's shortcut from the ampersand in its caption, so a translation
        // without one gives an empty sequence.
        const QKeySequence download = window->controls().downloadButton->shortcut();
        const QKeySequence exit = window->controls().quitButton->shortcut();
        EXPECT_FALSE(download.isEmpty()) << language;
        EXPECT_FALSE(exit.isEmpty()) << language;
        // With the same letter on both buttons the shortcut would be ambiguous, and Qt would then
        // click neither of them.
        EXPECT_NE(download, exit) << language;
        EXPECT_EQ(download[0].keyboardModifiers(), Qt::AltModifier) << language;
    }
}

TEST_F(MainWindow, SpaceTicksTheFocusedRadioAndCheckBox) {
    auto window = OpenWindow("968390000105");
    QAbstractButton* radio = window->controls().radio(VariantRadio::NoObd);
    radio->setFocus();
    QTest::keyClick(radio, Qt::Key_Space);
    EXPECT_TRUE(radio->isChecked());
    EXPECT_FALSE(window->controls().radio(VariantRadio::BenzObd)->isChecked());

    // Replaces and destroys the first window. The radio pointer above belongs to it and must not
    // be used from here on.
    window = OpenWindow("978190000001");
    QAbstractButton* box = window->controls().languageCheckBox(4);
    // Compared with its own earlier state, so the test does not depend on which boxes the
    // interface language ticks at the start.
    const bool before = box->isChecked();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_NE(box->isChecked(), before);
    EXPECT_EQ(downloads, 0);
}

// One key too many must not end a session: Escape with nothing open does nothing; Exit and the
// close command end the program.
TEST_F(MainWindow, EscapeEndsNothingAndExitDoes) {
    const auto window = OpenWindow("968390000105");
    // The window, a button and the list can each handle a key in their own way, so Escape is sent
    // to all three.
    for (QWidget* target : std::initializer_list<QWidget*>{
             window.get(), window->controls().downloadButton, window->controls().list}) {
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(exitStatus, -1) << target->objectName().toStdString();
    }
    QTest::mouseClick(window->controls().quitButton, Qt::LeftButton);
    EXPECT_EQ(exitStatus, 1);
    // Reset, so that the status after close comes from close itself and not from the Exit button
    // before it.
    exitStatus = -1;
    window->close();
    EXPECT_EQ(exitStatus, 1);
}

// Escape closes the popup on top and only that one: the context menu over an open version
// editor first, then the editor, and a third Escape ends nothing.
TEST_F(MainWindow, EscapeClosesThePopupOnTopOneAtATime) {
    service.diagEntries = {{21, "AUDI", "V2.10", {"V2.10", "V2.00"}}};
    const auto window = OpenWindow("968390000105");
    CComboListCtrl* list = window->controls().list;
    ASSERT_TRUE(list->OpenCell(1, 1));
    CInPlaceCombo* editor = list->choiceEditor();
    QWidget* menu = nullptr;
    bool editorUnderMenu = false;
    // Must be armed before the menu is opened: sending the event below does not return until the
    // menu has closed, and the timer fires in the event loop that runs meanwhile. Without it
    // nothing would close the menu and the test would hang.
    QTimer::singleShot(50, [&] {
        menu = QApplication::activePopupWidget();
        editorUnderMenu = editor->isEditing() && editor->isVisible();
        // Without a popup there is nothing to send the key to. The null pointer is then reported
        // by the ASSERT after the event.
        if (menu) {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    // The list's menu, as its menu key opens it, over the editor.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2),
                              editor->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(list->viewport(), &request);
    // The menu has closed by now and may be gone, so the pointer is compared with null and not
    // followed.
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(editorUnderMenu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(editor->isEditing()) << "the first Escape closes the menu only";

    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(list->CellText(1, 1), "V2.10");
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(exitStatus, -1);
}

TEST_F(MainWindow, ControlsDisabledForARunAndTheSerialBoxAlways) {
    const auto window = OpenWindow("968390000101");
    // Puts the window into the state it has during a run without starting one.
    window->views().SetControlsEnabled(false);
    for (QWidget* control : std::initializer_list<QWidget*>{
             window->controls().downloadButton, window->controls().quitButton,
             window->controls().radio(VariantRadio::Smart), window->controls().languageCheckBox(4),
             window->controls().combinationBox, window->controls().list}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_TRUE(window->controls().progressBar->isEnabled());
    // The close is refused, no exit is asked for, and the window can be used further below.
    window->close();
    EXPECT_EQ(exitStatus, -1) << "no close while a run goes on";

    window->views().SetControlsEnabled(true);
    EXPECT_TRUE(window->controls().downloadButton->isEnabled());
    EXPECT_TRUE(window->controls().list->isEnabled());
    // Enabling after a run leaves out the serial box, so the call does not simply undo the one
    // before.
    EXPECT_FALSE(window->controls().serialBox->isEnabled());
    window->close();
    EXPECT_EQ(exitStatus, 1);
}

TEST_F(MainWindow, DeviceNotificationsAreCoalescedAndWaitForARun) {
    const auto window = OpenWindow("968390000105");
    EXPECT_EQ(window->controls().deviceLine->text().toStdString(), Text("DeviceExitInfo"));
    // Drops any lookup made while the window opened, so that only those caused by the
    // notifications are counted.
    portLookups = 0;
    window->views().SetControlsEnabled(false);
    window->deviceChanged();
    window->deviceChanged();
    // qWait keeps the event loop going, so a check that was merely delayed and not held back by
    // the run would get its chance to show up here.
    QTest::qWait(1000);
    EXPECT_EQ(portLookups, 0) << "a run keeps the link to itself";
    window->views().SetControlsEnabled(true);
    // The notifications are kept, not dropped: the check follows once the controls are enabled,
    // without another plug.
    EXPECT_TRUE(QTest::qWaitFor([&] { return portLookups > 0; }, 5000));
    // The wait above ends at the first lookup. This second one leaves time for an unwanted further
    // lookup to happen before the count is compared.
    QTest::qWait(1000);
    EXPECT_EQ(portLookups, 1) << "two notifications, one check";
    EXPECT_EQ(window->controls().deviceLine->text().toStdString(), Text("DeviceExitInfo"));
    EXPECT_TRUE(messages.empty()) << "no port known: no message";
}

TEST_F(MainWindow, DeviceModeWithoutAKnownPortListsTheAccountsScanners) {
    context.session.deviceConnected = true;
    // Given out of order on purpose: the box must list them in ascending order, and still select
    // the serial number signed in with, which is neither first here nor first there.
    service.registeredSerials = {"968390000113", "968390000105", "968390000101"};
    const auto window = OpenWindow("968390000105");
    EXPECT_EQ(Items(window->controls().serialBox),
              (std::vector<std::string>{"968390000101", "968390000105", "968390000113"}));
    EXPECT_EQ(window->controls().serialBox->currentText(), "968390000105");
    EXPECT_EQ(window->controls().deviceLine->text().toStdString(), Text("DeviceExitInfo"));
    EXPECT_TRUE(messages.empty());
    // One public row and three diagnostic ones: the list loads in full although no port is known.
    EXPECT_EQ(window->controls().list->rowCount(), 4);
}

TEST_F(MainWindow, MissingWorkingFolderStopsTheOpening) {
    // A plain file now has the name of the folder the window needs, so the folder cannot be
    // created.
    dir.write("DownLoadSoft", "a file in the way");
    const auto window = OpenWindow("968390000105");
    // The message names the folder and the system's reason.
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{FillPlaceholders(
                  Text("CreateFileFailed"), {dir.file("DownLoadSoft") + ": Not a directory"})});
    // The service has entries to give, so an empty list shows that the opening stopped before the
    // load. The window itself still exists and is shown.
    EXPECT_EQ(window->controls().list->rowCount(), 0);
}

}  // namespace
}  // namespace updatedeck
