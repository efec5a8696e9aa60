#include "CComboListCtrl.h"

#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "AccessibleName.h"
#include "CInPlaceCombo.h"
#include "CInPlaceEdit.h"
#include "CurrentCellDelegate.h"
#include "ListAccessibility.h"

namespace updatedeck {

namespace {
constexpr int kMinimumEditableWidth = 10;
constexpr int kAllowedCharacterColumns = 100;

// Between the text and the background, nearer the text: plainly lighter than the other cells
// and still readable (a disabled grey is too faint on white).
QColor StandInColour(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    const auto mix = [](int ink, int paper) { return (ink * 55 + paper * 45) / 100; };
    return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()),
                  mix(text.blue(), base.blue()));
}
}  // namespace

CComboListCtrl::CComboListCtrl(QWidget* parent) : QTableWidget(parent) {
    InstallListAccessibility();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegate(new CurrentCellDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control instead of walking through every cell.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(0);
}

CComboListCtrl::~CComboListCtrl() {
    // An editor that loses the focus while the list goes away has no cell left to report to.
    for (QObject* editor : std::initializer_list<QObject*>{combo_, edit_}) {
        if (editor) {
            // Cuts the editor's connections to this list, so a late editEnded cannot call
            // ApplyEdit on a partly destroyed object.
            editor->disconnect(this);
        }
    }
}

void CComboListCtrl::AddChoiceColumn(int column) {
    choiceColumns_.insert(column);
}

void CComboListCtrl::AddReadOnlyColumn(int column) {
    readOnlyColumns_.insert(column);
}

void CComboListCtrl::SetAllowedCharacters(int column, const QString& allowed) {
    if (column >= 0 && column < kAllowedCharacterColumns) {
        allowedCharacters_[column] = allowed;
    }
}

QString CComboListCtrl::CellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CComboListCtrl::SetCellText(int row, int column, const QString& text) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, column, cell);
    }
    cell->setText(text);
}

void CComboListCtrl::MarkStandIn(int row, int column, bool standIn) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        return;
    }
    if (standIn) {
        cell->setForeground(StandInColour(palette()));
        // As rich text the tooltip wraps instead of running across the screen; a screen reader
        // hears the plain hint as the cell's description.
        cell->setToolTip(QStringLiteral("<p>%1</p>").arg(standInHint_.toHtmlEscaped()));
        cell->setData(Qt::AccessibleDescriptionRole, standInHint_);
    } else {
        cell->setData(Qt::ForegroundRole, QVariant());
        cell->setToolTip(QString());
        cell->setData(Qt::AccessibleDescriptionRole, QVariant());
    }
}

int CComboListCtrl::InsertEmptyRow(int row) {
    // With 5 rows, -1 and 6 both become 5, which appends; 2 stays 2 and pushes the old row 2 down.
    const int at = (row < 0 || row > rowCount()) ? rowCount() : row;
    insertRow(at);
    return at;
}

int CComboListCtrl::sizeHintForColumn(int column) const {
    const int hint = QTableWidget::sizeHintForColumn(column);
    if (KindOf(column) != Kind::Choice) {
        return hint;
    }
    int widest = 0;
    // Starts at 1 because row 0 never gets an editor and needs no room for an arrow.
    for (int row = 1; row < rowCount(); ++row) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(CellText(row, column)));
    }
    QStyleOptionComboBox option;
    option.initFrom(this);
    // The style adds the combo box's frame and arrow to the widest text, so the width follows the
    // current style and font.
    const QSize editor = style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                   QSize(widest, fontMetrics().height()), nullptr);
    return std::max(hint, editor.width());
}

CComboListCtrl::Kind CComboListCtrl::KindOf(int column) const {
    // A column registered both ways counts as a choice column, because this test comes first.
    if (choiceColumns_.contains(column)) {
        return Kind::Choice;
    }
    return readOnlyColumns_.contains(column) ? Kind::ReadOnly : Kind::Text;
}

void CComboListCtrl::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    const int column = columnAt(at.x());
    if (row < 0 || column < 0) {
        // Below the last row or right of the last column: not even the selection changes.
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
    // Only the left button edits: the right one opens the context menu, which an editor's
    // drop-down would sit under.
    if (event->button() != Qt::LeftButton ||
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        return;
    }
    if (currentRow() != row) {
        return;
    }
    OpenCellAndDropDown(row, column);
}

void CComboListCtrl::keyPressEvent(QKeyEvent* event) {
    const QKeyCombination key = event->keyCombination();
    const int row = currentRow();
    const int column = currentColumn();
    // Space ticks a check box cell as the list always did; on any other cell it opens the
    // editor, and where there is none it selects the row as before.
    const bool opens = key == QKeyCombination(Qt::Key_F2) ||
                       key == QKeyCombination(Qt::AltModifier, Qt::Key_Down) ||
                       (key == QKeyCombination(Qt::Key_Space) && !IsCheckBoxCell(row, column));
    // When the cell refuses to open, F2 and Space fall through to the table's own key handling
    // below.
    if (opens && OpenCellAndDropDown(row, column)) {
        event->accept();
        return;
    }
    if (key == QKeyCombination(Qt::AltModifier, Qt::Key_Down)) {
        // Not a move: a cell without a choice just stays current.
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

bool CComboListCtrl::IsCheckBoxCell(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell && (cell->flags() & Qt::ItemIsUserCheckable);
}

bool CComboListCtrl::OpenCellAndDropDown(int row, int column) {
    if (!OpenCell(row, column)) {
        return false;
    }
    // Opened by a click or a key, the choice shows its list at once, as a drop-down box does
    // on its first click.
    if (combo_ && combo_->isEditing()) {
        // The combo box outlives its edits, so its existence alone does not mean a choice cell was
        // opened; after a text cell isEditing() tells the two apart.
        combo_->showPopup();
    }
    return true;
}

bool CComboListCtrl::CanOpenCell(int row, int column) const {
    return row > 0 && labelEditing_ && row < rowCount() && column >= 0 && column < columnCount() &&
           KindOf(column) != Kind::ReadOnly;
}

bool CComboListCtrl::OpenCell(int row, int column) {
    if (!CanOpenCell(row, column)) {
        return false;
    }
    switch (KindOf(column)) {
        case Kind::Choice: {
            QStringList choices;
            emit choicesRequested(row, choices);
            return OpenChoiceEditor(row, column, choices, CellText(row, column));
        }
        case Kind::Text:
            return OpenTextEditor(row, column, CellText(row, column));
        case Kind::ReadOnly:
            break;
    }
    return false;
}

bool CComboListCtrl::OpenChoiceEditor(int row, int column, const QStringList& choices,
                                      const QString& text) {
    // Has to come before Begin: its scrolling reaches scrollContentsBy, which would finish an edit
    // that had already begun.
    const QRect cell = PrepareCell(row, column);
    if (cell.isEmpty()) {
        return false;
    }
    if (!combo_) {
        combo_ = new CInPlaceCombo(viewport(), this);
        // Connected only on creation, so reusing the combo box does not make ApplyEdit run several
        // times for one edit.
        connect(combo_, &CInPlaceCombo::editEnded, this, &CComboListCtrl::ApplyEdit);
    }
    // The editor stands for its column: a screen reader names it after the header.
    NameBox(combo_, model()->headerData(column, Qt::Horizontal).toString());
    combo_->setFont(font());
    combo_->setGeometry(cell);
    combo_->Begin(row, column, choices, text, rowHeight(row));
    return true;
}

bool CComboListCtrl::OpenTextEditor(int row, int column, const QString& text) {
    const QRect cell = PrepareCell(row, column);
    if (cell.isEmpty()) {
        return false;
    }
    if (!edit_) {
        edit_ = new CInPlaceEdit(viewport(), this);
        connect(edit_, &CInPlaceEdit::editEnded, this, &CComboListCtrl::ApplyEdit);
    }
    const auto allowed = allowedCharacters_.find(column);
    NameControl(edit_, model()->headerData(column, Qt::Horizontal).toString());
    edit_->setFont(font());
    edit_->setGeometry(cell);
    edit_->Begin(row, column, text,
                 allowed == allowedCharacters_.end() ? QString() : allowed->second);
    return true;
}

QRect CComboListCtrl::PrepareCell(int row, int column) {
    ScrollRowIntoView(row);
    if (columnWidth(column) < kMinimumEditableWidth || isColumnHidden(column)) {
        return {};
    }
    ScrollColumnIntoView(column);
    // Taken after both scrolls, since each can move the cell. Clipping keeps the editor inside the
    // viewport: a 300 pixel column in a 200 pixel viewport gets an editor at most 200 wide.
    return visualRect(model()->index(row, column)).intersected(viewport()->rect());
}

void CComboListCtrl::ScrollRowIntoView(int row) {
    const QRect rowRect = visualRect(model()->index(row, 0));
    const QRect visible = viewport()->rect();
    // A row that shows at least partly stays where it is.
    if (rowRect.bottom() < visible.top() || rowRect.top() > visible.bottom()) {
        scrollTo(model()->index(row, 0), QAbstractItemView::EnsureVisible);
    }
}

void CComboListCtrl::ScrollColumnIntoView(int column) {
    const int start = columnViewportPosition(column);
    const int end = start + columnWidth(column);
    const int width = viewport()->width();
    QScrollBar* bar = horizontalScrollBar();
    // In a 200 pixel viewport, an 80 pixel column starting at -30 moves the bar back by 30 and
    // lands at the left edge. One starting at 150 ends at 230, so the bar moves on by 30 and the
    // column ends at the right edge.
    if (start < 0 || start >= width) {
        bar->setValue(bar->value() + start);
    } else if (end > width) {
        bar->setValue(bar->value() + (end - width));
    }
}

void CComboListCtrl::scrollContentsBy(int dx, int dy) {
    // Scrolling ends an edit with the text the editor shows.
    if (combo_ && combo_->isEditing()) {
        combo_->Finish();
    }
    if (edit_ && edit_->isEditing()) {
        edit_->Finish();
    }
    // Runs after the edits have ended, because an open editor's geometry was set for the old
    // scroll position.
    QTableWidget::scrollContentsBy(dx, dy);
}

void CComboListCtrl::ApplyEdit(int row, int column, const QString& text) {
    // Rows or columns may have been removed while the editor was open; text for a cell beyond the
    // current size is dropped.
    if (row < rowCount() && column < columnCount()) {
        SetCellText(row, column, text);
    }
}

}  // namespace updatedeck
