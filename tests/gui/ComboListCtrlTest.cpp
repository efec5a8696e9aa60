// The software list's in-place editors: which cells open what, and what ends up in the cell.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QHeaderView>
#include <QKeySequence>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "gui/CComboListCtrl.h"
#include "gui/CInPlaceCombo.h"
#include "gui/CInPlaceEdit.h"

namespace updatedeck {
namespace {

// Works the list with mouse and keys, then checks which in-place editor opened, if any, and what
// text the cell holds after it closes. Opening a choice cell makes the list emit choicesRequested
// with the row; the fixture answers with offered and notes the row in askedRows, so tests can also
// prove that nobody was asked. Enter, a pick or scrolling away keeps the shown choice, while
// Escape restores the cell. The last tests call the editors' static rules directly and need no
// window.
constexpr int kRows = 40;

// A visible list with each kind of column: 0 and 2 are read-only, 1 offers choices, and 3 opens a
// text box that takes digits only.
class ComboList : public ::testing::Test {
  protected:
    ComboList() {
        list.setColumnCount(4);
        list.setColumnWidth(0, 120);
        list.setColumnWidth(1, 90);
        list.setColumnWidth(2, 80);
        list.setColumnWidth(3, 80);
        // Forty rows are far more than 300 pixels can show, which the scrolling test needs.
        for (int row = 0; row < kRows; ++row) {
            list.InsertEmptyRow(row);
            list.SetCellText(row, 0, QString("Soft %1").arg(row));
            list.SetCellText(row, 1, "V2.10");
            list.SetCellText(row, 3, "12");
        }
        list.AddChoiceColumn(1);
        list.AddReadOnlyColumn(0);
        list.AddReadOnlyColumn(2);
        // Column 0 is now added twice and column 2 once. CellsThatNeverOpenAnEditor clicks both,
        // so a repeated entry must not make a column editable again.
        list.AddReadOnlyColumn(0);
        list.SetAllowedCharacters(3, "0123456789");
        list.SetLabelEditing(true);
        // The slot fills the caller's list through a reference. A connection without a context
        // object runs the lambda directly, so the choices are there when the emit returns.
        QObject::connect(&list, &CComboListCtrl::choicesRequested,
                         [this](int row, QStringList& choices) {
                             askedRows.push_back(row);
                             choices = offered;
                         });
        list.resize(420, 300);
        list.show();
        list.activateWindow();
        // Cell positions and key focus count on a window that is really on screen. This is an
        // EXPECT because the ASSERT macros return from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // Computed anew for each click, because the position is in viewport coordinates and moves when
    // the list scrolls or a column changes width.
    QPoint CellCentre(int row, int column) {
        return list.visualRect(list.model()->index(row, column)).center();
    }
    void Click(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, CellCentre(row, column));
    }
    // The pointer alone does not tell, because an editor can still exist after its edit has ended.
    bool ComboOpen() const { return list.choiceEditor() && list.choiceEditor()->isEditing(); }
    // Asks for more than ComboOpen(): the drop-down list must be showing too, not just the box in
    // the cell.
    bool ChoicesShown() const { return ComboOpen() && list.choiceEditor()->view()->isVisible(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&list, key, modifiers);
    }
    bool EditOpen() const { return list.textEditor() && list.textEditor()->isEditing(); }

    CComboListCtrl list;
    // The empty last entry is a real choice, with which a cell can be cleared.
    QStringList offered{"V2.10", "V2.00", ""};
    std::vector<int> askedRows;
};

TEST_F(ComboList, ChoiceCellAsksTheOwnerEachTimeAndPreselectsTheCellText) {
    Click(2, 1);
    ASSERT_TRUE(ComboOpen());
    EXPECT_EQ(askedRows, std::vector<int>{2});
    CInPlaceCombo* combo = list.choiceEditor();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), "");
    EXPECT_EQ(combo->currentText(), "V2.10");
    // The editor covers exactly the cell it edits.
    EXPECT_EQ(combo->geometry(), list.visualRect(list.model()->index(2, 1)));

    // Escape puts the earlier text back even after the shown choice changed.
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_FALSE(ComboOpen());
    EXPECT_EQ(list.CellText(2, 1), "V2.10");

    offered = {"V3.00", "V2.00"};
    // "V2" equals neither offer, but V2.00 begins with it and is preselected although it comes
    // second. That the new offers appear at all shows that the list asks again at each opening.
    list.SetCellText(3, 1, "V2");
    Click(3, 1);
    EXPECT_EQ(askedRows, (std::vector<int>{2, 3}));
    EXPECT_EQ(list.choiceEditor()->currentText(), "V2.00");
}

// With whole rows selected, the current cell stands out on the row's highlight, under the usual
// desktop style too: Right moves a clearly visible mark, and it goes with the focus.
TEST_F(ComboList, TheCurrentCellShowsOnTheSelectedRow) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    ASSERT_NE(fusion, nullptr);
    list.setStyle(fusion.get());
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }, 5000));
    list.setCurrentCell(1, 0);
    const QRect cell = list.visualRect(list.model()->index(1, 0));
    const auto shot = [&] { return list.viewport()->grab(cell).toImage(); };
    // Pixels far from every pixel of the cell without the mark: what the eye can see.
    const auto standingOut = [](const QImage& marked, const QImage& plain) {
        int count = 0;
        for (int y = 0; y < marked.height(); ++y) {
            for (int x = 0; x < marked.width(); ++x) {
                const QColor a = marked.pixelColor(x, y);
                const QColor b = plain.pixelColor(x, y);
                count += std::abs(a.lightness() - b.lightness()) > 80 ? 1 : 0;
            }
        }
        return count;
    };
    const QImage current = shot();
    Key(Qt::Key_Right);
    ASSERT_EQ(list.currentColumn(), 1);
    ASSERT_TRUE(list.item(1, 0)->isSelected()) << "the row stays selected";
    const QImage moved = shot();
    EXPECT_GT(standingOut(current, moved), cell.width()) << "the mark cannot be seen";
    Key(Qt::Key_Left);
    list.clearFocus();
    EXPECT_EQ(standingOut(shot(), moved), 0) << "no mark without the focus";
    list.setStyle(nullptr);
}

// The right and middle buttons select the row but open no editor, even on the current cell: the
// context menu must not sit over a drop-down.
TEST_F(ComboList, OnlyTheLeftButtonOpensAnEditor) {
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        for (int press = 0; press < 2; ++press) {
            QTest::mouseClick(list.viewport(), button, {}, CellCentre(2, 1));
            EXPECT_FALSE(ComboOpen()) << "button " << button;
        }
        EXPECT_EQ(list.currentRow(), 2);
    }
    EXPECT_TRUE(askedRows.empty());
    Click(2, 1);
    EXPECT_TRUE(ComboOpen());
}

TEST_F(ComboList, ArrowKeysMoveBetweenRowsAndColumnsOpeningNothing) {
    list.setFocus();
    list.setCurrentCell(1, 0);
    struct Step {
        Qt::Key key;
        int row;
        int column;
    };
    // Each step starts where the one before it ended, and the walk returns to its first cell. Up
    // and Down are pressed on choice cells, where they must change the row and not the choice.
    const Step steps[] = {{Qt::Key_Right, 1, 1}, {Qt::Key_Down, 2, 1}, {Qt::Key_Right, 2, 2},
                          {Qt::Key_Left, 2, 1},  {Qt::Key_Up, 1, 1},   {Qt::Key_Left, 1, 0}};
    for (const Step& step : steps) {
        Key(step.key);
        const std::string name = QKeySequence(step.key).toString().toStdString();
        EXPECT_EQ(list.currentRow(), step.row) << name;
        EXPECT_EQ(list.currentColumn(), step.column) << name;
    }
    EXPECT_FALSE(ComboOpen());
    EXPECT_FALSE(EditOpen());
    EXPECT_TRUE(askedRows.empty());
}

// Each key opens the current cell as a click does, the choice with its list shown; Escape in
// the list closes the whole editor and leaves the cell as it was, however far the user moved.
TEST_F(ComboList, KeysOpenTheCurrentCellAndEscapeClosesIt) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Plain Down moves to the next row, so it opens the choices only together with Alt.
    const Case cases[] = {{Qt::Key_F2, {}}, {Qt::Key_Space, {}}, {Qt::Key_Down, Qt::AltModifier}};
    for (const Case& c : cases) {
        const std::string name =
            QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
        list.setFocus();
        list.setCurrentCell(2, 1);
        Key(c.key, c.modifiers);
        ASSERT_TRUE(ChoicesShown()) << name;
        EXPECT_EQ(list.choiceEditor()->currentText(), "V2.10") << name;
        QAbstractItemView* choices = list.choiceEditor()->view();
        QTest::keyClick(choices, Qt::Key_Down);
        // The key goes to the drop-down list, where Escape in an ordinary combo box closes just
        // that list. Here one press must end the whole edit and drop the row that Down had moved
        // to.
        QTest::keyClick(choices, Qt::Key_Escape);
        EXPECT_FALSE(ComboOpen()) << name;
        EXPECT_FALSE(choices->isVisible()) << name;
        EXPECT_EQ(list.CellText(2, 1), "V2.10") << name;
        // The focus has to come back to the list, or the arrow keys would stop moving between
        // cells.
        EXPECT_TRUE(list.hasFocus()) << name;

        list.setCurrentCell(2, 3);
        Key(c.key, c.modifiers);
        EXPECT_TRUE(EditOpen()) << name << " on a text cell";
        QTest::keyClick(list.textEditor(), Qt::Key_Escape);

        // A read-only cell, and a cell of row 0, which stays shut even in the choice column.
        for (const auto& [row, column] : {std::pair{2, 0}, std::pair{0, 1}}) {
            list.setCurrentCell(row, column);
            Key(c.key, c.modifiers);
            EXPECT_FALSE(ComboOpen() || EditOpen()) << name << " on " << row << "," << column;
        }
    }
    // One request for each of the three keys, all for row 2; the text cell and the two closed
    // cells ask for nothing.
    EXPECT_EQ(askedRows, (std::vector<int>{2, 2, 2}));
}

TEST_F(ComboList, SpaceTicksACheckBoxCellInsteadOfOpeningIt) {
    QTableWidgetItem* cell = list.item(3, 3);
    // This flag gives Space another meaning: on a cell the user can tick it belongs to the check
    // box, while on other editable cells it opens the editor.
    cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
    cell->setCheckState(Qt::Unchecked);
    list.setFocus();
    list.setCurrentCell(3, 3);
    Key(Qt::Key_Space);
    EXPECT_EQ(cell->checkState(), Qt::Checked);
    EXPECT_FALSE(EditOpen());
    Key(Qt::Key_F2);
    EXPECT_TRUE(EditOpen()) << "F2 still edits its text";
}

// Two clicks make a pick: the first shows the choices, the second lands in the cell.
TEST_F(ComboList, APickLandsInTheCellAtOnce) {
    Click(2, 1);
    ASSERT_TRUE(ChoicesShown());
    CInPlaceCombo* combo = list.choiceEditor();
    // A combo box ignores mouse releases in its list for the double-click interval after opening,
    // so that the opening click does not pick as well. A second click sent sooner would be lost.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QAbstractItemView* view = combo->view();
    const QRect second = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    // The edit may end only after further events are handled, so this polls for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ComboOpen(); }, 2000));
    EXPECT_EQ(list.CellText(2, 1), "V2.00");
}

TEST_F(ComboList, AChoiceColumnSizedToItsContentsShowsTheTextBesideTheArrow) {
    const QString longest = "V11.20.1234";
    list.SetCellText(3, 1, longest);
    offered = {longest};
    // The column takes its width from its contents, so that width must also leave room for the
    // editor's arrow, not just for the text.
    list.horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list.OpenCell(3, 1);
    ASSERT_TRUE(ComboOpen());
    CInPlaceCombo* combo = list.choiceEditor();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // Measures only the part of the box left for text. The full width would pass even if the arrow
    // covered the end of the version.
    const QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, combo);
    EXPECT_GE(text.width(), combo->fontMetrics().horizontalAdvance(longest));
}

TEST_F(ComboList, ACellTextAmongNoChoicesStaysUnlessOneIsPicked) {
    list.SetCellText(2, 1, "V9");
    list.OpenCell(2, 1);
    // No offer begins with V9, so nothing is selected and the box's text is empty. Enter must not
    // write that empty text over the cell.
    ASSERT_EQ(list.choiceEditor()->currentIndex(), -1);
    QTest::keyClick(list.choiceEditor(), Qt::Key_Return);
    EXPECT_EQ(list.CellText(2, 1), "V9");
}

TEST_F(ComboList, EnterKeepsTheShownChoiceAndScrollingEndsTheEditWithIt) {
    Click(2, 1);
    // Index 2 is the empty offer. Unlike having no selection, it is a pick, so Enter clears the
    // cell.
    list.choiceEditor()->setCurrentIndex(2);
    QTest::keyClick(list.choiceEditor(), Qt::Key_Return);
    EXPECT_FALSE(ComboOpen());
    EXPECT_EQ(list.CellText(2, 1), "");

    Click(4, 1);
    ASSERT_TRUE(ComboOpen());
    list.choiceEditor()->setCurrentIndex(1);
    // Scrolling moves the cell away from under its editor, so the edit has to end; it keeps V2.00,
    // where Escape would have put V2.10 back.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 3);
    EXPECT_FALSE(ComboOpen());
    EXPECT_EQ(list.CellText(4, 1), "V2.00");
}

TEST_F(ComboList, CellsThatNeverOpenAnEditor) {
    struct Case {
        const char* name;
        int row;
        int column;
    };
    const Case cases[] = {
        {"row 0 choice column", 0, 1},
        {"row 0 text column", 0, 3},
        {"read-only name column", 2, 0},
        {"read-only column added once", 3, 2},
    };
    for (const Case& c : cases) {
        Click(c.row, c.column);
        EXPECT_FALSE(ComboOpen()) << c.name;
        EXPECT_FALSE(EditOpen()) << c.name;
    }
    // The cell is turned down before the owner is asked for choices, not after.
    EXPECT_TRUE(askedRows.empty());
}

TEST_F(ComboList, ModifiedClicksOnlySelect) {
    Click(1, 0);
    Click(3, 1, Qt::ControlModifier);
    EXPECT_FALSE(ComboOpen());
    EXPECT_TRUE(list.selectionModel()->isRowSelected(1, {}));
    EXPECT_TRUE(list.selectionModel()->isRowSelected(3, {}));
    Click(5, 1, Qt::ShiftModifier);
    EXPECT_FALSE(ComboOpen());
    // Row 4 was never clicked, so it can be selected only as part of the range that Shift extends
    // to row 5.
    EXPECT_TRUE(list.selectionModel()->isRowSelected(4, {}));
    EXPECT_TRUE(askedRows.empty());
}

TEST_F(ComboList, APressBelowTheLastRowChangesNothing) {
    // Three rows leave free space in the viewport below the last one; with forty there would be
    // none to press.
    list.setRowCount(3);
    Click(1, 0);
    const QPoint below(30, list.visualRect(list.model()->index(2, 0)).bottom() + 20);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_TRUE(list.selectionModel()->isRowSelected(1, {}));
}

TEST_F(ComboList, NarrowChoiceColumnOpensNothing) {
    // Widths 9 and 10 mark both sides of the limit: a choice column needs at least 10 pixels to
    // open.
    list.setColumnWidth(1, 9);
    list.OpenCell(2, 1);
    EXPECT_FALSE(ComboOpen());
    list.setColumnWidth(1, 10);
    list.OpenCell(2, 1);
    EXPECT_TRUE(ComboOpen());
}

TEST_F(ComboList, WithoutLabelEditingNothingOpens) {
    // Both cells open in other tests, so only this switch can be holding them shut.
    list.SetLabelEditing(false);
    Click(2, 1);
    Click(2, 3);
    EXPECT_FALSE(ComboOpen());
    EXPECT_FALSE(EditOpen());
}

TEST_F(ComboList, ColumnStickingOutIsScrolledIntoView) {
    // Columns 0 to 2 take 120 + 90 + 80 = 290 pixels, so column 3 starts beyond the right edge of
    // a list 200 wide.
    list.resize(200, 300);
    QTest::qWait(10);
    list.OpenCell(5, 3);
    ASSERT_TRUE(EditOpen());
    const QRect cell = list.visualRect(list.model()->index(5, 3));
    EXPECT_LE(cell.right(), list.viewport()->width());
    EXPECT_GE(cell.left(), 0);
}

TEST_F(ComboList, TextBoxTakesOnlyAllowedCharacters) {
    Click(2, 3);
    ASSERT_TRUE(EditOpen());
    CInPlaceEdit* edit = list.textEditor();
    EXPECT_EQ(edit->selectedText(), "12");
    // The old 12 is selected, so 3 replaces it. The "a" is refused, 4 makes 34, "-" is refused,
    // and Backspace leaves 3.
    QTest::keyClicks(edit, "3a4-");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(list.CellText(2, 3), "3");

    Click(3, 3);
    QTest::keyClicks(list.textEditor(), "99");
    QTest::keyClick(list.textEditor(), Qt::Key_Escape);
    EXPECT_EQ(list.CellText(3, 3), "12");
}

// What a screen reader reaches: the cells by their texts, a version cell whose default action
// opens its editor, the open editor inside the list with its choices as named items, a choice
// picked by its own action, and both lists taking the focus when asked.
TEST_F(ComboList, AScreenReaderOpensACellAndPicksAChoiceThroughTheTree) {
    list.setHorizontalHeaderLabels({"Software", "Version", "Installed", "Size"});
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->child(1)->text(QAccessible::Name), "Version") << "the headers come first";
    QAccessibleInterface* cell = table->tableInterface()->cellAt(2, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "V2.10");
    EXPECT_EQ(table->child(table->indexOfChild(cell)), cell);

    ASSERT_FALSE(cell->actionInterface()->actionNames().isEmpty());
    EXPECT_EQ(cell->actionInterface()->actionNames().front(),
              QAccessibleActionInterface::pressAction());
    cell->actionInterface()->doAction(cell->actionInterface()->actionNames().front());
    ASSERT_TRUE(ChoicesShown());

    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(list.choiceEditor());
    EXPECT_EQ(table->child(table->childCount() - 1), editor) << "the open editor is in the list";
    EXPECT_EQ(editor->parent(), table);
    QAccessibleInterface* choices = editor->child(0);
    ASSERT_NE(choices, nullptr);
    ASSERT_EQ(choices->childCount(), 3);
    EXPECT_EQ(choices->child(0)->text(QAccessible::Name), "V2.10");
    EXPECT_EQ(choices->child(1)->text(QAccessible::Name), "V2.00");
    EXPECT_TRUE(choices->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::setFocusAction()));

    QAccessibleActionInterface* pick = choices->child(1)->actionInterface();
    ASSERT_NE(pick, nullptr);
    pick->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(ComboOpen());
    EXPECT_EQ(list.CellText(2, 1), "V2.00");
    EXPECT_EQ(table->childCount(), (kRows + 1) * 4) << "the closed editor left the tree";

    list.clearFocus();
    table->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(list.hasFocus());
}

// A cell's actions do what its kind does for the keyboard: a check box cell ticks, a read-only
// cell and the public row open nothing.
TEST_F(ComboList, ACellsActionsFollowItsKind) {
    QTableWidgetItem* box = list.item(3, 3);
    box->setFlags(box->flags() | Qt::ItemIsUserCheckable);
    box->setCheckState(Qt::Unchecked);
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(&list)->tableInterface();
    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    struct Case {
        int row;
        int column;
        QString defaultAction;  // empty: nothing but the focus
    };
    const Case cases[] = {{3, 3, toggle}, {2, 3, press}, {2, 0, {}}, {0, 1, {}}};
    for (const Case& c : cases) {
        const QStringList names = table->cellAt(c.row, c.column)->actionInterface()->actionNames();
        EXPECT_EQ(names.front(), c.defaultAction.isEmpty()
                                     ? QAccessibleActionInterface::setFocusAction()
                                     : c.defaultAction)
            << c.row << "," << c.column;
    }
    table->cellAt(3, 3)->actionInterface()->doAction(toggle);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_FALSE(EditOpen());
}

TEST(InPlaceEditorRules, DropDownRows) {
    // Up to nine choices the result is ten more than their number, so 9 gives 19. From ten on it
    // is 11, so the rows do not simply grow with the choices.
    const std::pair<int, int> cases[] = {{0, 10}, {3, 13}, {9, 19}, {10, 11}, {12, 11}};
    for (const auto& [choices, rows] : cases) {
        EXPECT_EQ(CInPlaceCombo::DropDownRows(choices), rows) << choices << " choices";
    }
}

TEST(InPlaceEditorRules, PreselectedChoiceIsTheFirstThatBeginsWithTheCellText) {
    const QStringList choices{"V2.10", "V2.00", "V2.0", ""};
    // The first match wins, not the closest: "V2.0" gives 1 because V2.00 begins with it and
    // stands before the exact V2.0. Every text begins with an empty one, so an empty cell gives 0
    // and not the empty choice at 3.
    const std::pair<const char*, int> cases[] = {
        {"V2.00", 1}, {"V2.0", 1}, {"V3", -1}, {"", 0}, {"V2.10", 0}};
    for (const auto& [text, index] : cases) {
        EXPECT_EQ(CInPlaceCombo::PreselectedChoice(choices, text), index) << text;
    }
    EXPECT_EQ(CInPlaceCombo::PreselectedChoice({}, "V1"), -1);
}

TEST(InPlaceEditorRules, AllowedCharacters) {
    // An empty set of allowed characters means no restriction, not that everything is refused.
    EXPECT_TRUE(CInPlaceEdit::Accepts("", "x"));
    EXPECT_TRUE(CInPlaceEdit::Accepts("0123", "2"));
    EXPECT_FALSE(CInPlaceEdit::Accepts("0123", "a"));
}

}  // namespace
}  // namespace updatedeck
