#include "ItemViewAccessible.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include "ItemCellAccessible.h"

namespace updatedeck {

ItemViewAccessible::ItemViewAccessible(QAbstractItemView* view, CellActions actions)
    : QAccessibleObject(view), actions_(std::move(actions)) {}

ItemViewAccessible::~ItemViewAccessible() {
    ForgetCells();
}

QAbstractItemView* ItemViewAccessible::view() const {
    return static_cast<QAbstractItemView*>(object());
}

void ItemViewAccessible::ForgetCells() {
    for (const auto& [place, cell] : cells_) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
    }
    cells_.clear();
}

void* ItemViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    if (type == QAccessible::ActionInterface) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

// A table shows its column headers as a first row of cells; a plain list has none.
int ItemViewAccessible::HeaderRows() const {
    const auto* table = qobject_cast<const QTableView*>(view());
    return table && !table->horizontalHeader()->isHidden() ? 1 : 0;
}

QWidgetList ItemViewAccessible::OpenEditors() const {
    QWidgetList open;
    for (QObject* child : view()->viewport()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isVisible()) {
            open.append(widget);
        }
    }
    return open;
}

QAccessibleInterface* ItemViewAccessible::Cell(int row, int column) const {
    QAbstractItemModel* model = view()->model();
    if (!model || column < 0 || column >= columnCount() || row < -1 || row >= rowCount()) {
        return nullptr;
    }
    const QModelIndex index =
        row < 0 ? QModelIndex() : model->index(row, column, view()->rootIndex());
    ItemCellAccessible*& cell = cells_[{row, column}];
    if (cell && !cell->Shows(index)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
        cell = nullptr;
    }
    if (!cell) {
        const bool isTable = qobject_cast<const QTableView*>(view()) != nullptr;
        cell = row < 0 ? new ItemCellAccessible(view(), column)
                       : new ItemCellAccessible(
                             view(), index, isTable ? QAccessible::Cell : QAccessible::ListItem);
        QAccessible::registerAccessibleInterface(cell);
    }
    return cell;
}

QAccessibleInterface* ItemViewAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(view()->parentWidget());
}

int ItemViewAccessible::childCount() const {
    return (HeaderRows() + rowCount()) * columnCount() + static_cast<int>(OpenEditors().size());
}

QAccessibleInterface* ItemViewAccessible::child(int index) const {
    const int columns = columnCount();
    const int cellChildren = (HeaderRows() + rowCount()) * columns;
    if (index < 0 || columns == 0) {
        return nullptr;
    }
    if (index < cellChildren) {
        return Cell(index / columns - HeaderRows(), index % columns);
    }
    const QWidgetList editors = OpenEditors();
    const int editor = index - cellChildren;
    return editor < editors.size() ? QAccessible::queryAccessibleInterface(editors[editor])
                                   : nullptr;
}

int ItemViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) {
        return -1;
    }
    if (const QAccessibleTableCellInterface* cell =
            const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        cell && child->parent() == this) {
        return (cell->rowIndex() + HeaderRows()) * columnCount() + cell->columnIndex();
    }
    const int editor = static_cast<int>(OpenEditors().indexOf(child->object()));
    return editor < 0 ? -1 : (HeaderRows() + rowCount()) * columnCount() + editor;
}

QAccessibleInterface* ItemViewAccessible::focusChild() const {
    for (QWidget* editor : OpenEditors()) {
        if (editor->hasFocus()) {
            return QAccessible::queryAccessibleInterface(editor);
        }
    }
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? Cell(current.row(), current.column()) : nullptr;
}

QAccessibleInterface* ItemViewAccessible::childAt(int x, int y) const {
    const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
    for (QWidget* editor : OpenEditors()) {
        if (editor->geometry().contains(inViewport)) {
            return QAccessible::queryAccessibleInterface(editor);
        }
    }
    const QModelIndex index = view()->indexAt(inViewport);
    return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
}

QString ItemViewAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
        case QAccessible::Name:
            return view()->accessibleName();
        case QAccessible::Description:
            return view()->accessibleDescription();
        default:
            return {};
    }
}

QRect ItemViewAccessible::rect() const {
    return QRect(view()->mapToGlobal(QPoint(0, 0)), view()->size());
}

QAccessible::Role ItemViewAccessible::role() const {
    return qobject_cast<const QTableView*>(view()) ? QAccessible::Table : QAccessible::List;
}

QAccessible::State ItemViewAccessible::state() const {
    QAccessible::State state;
    state.focusable = view()->focusPolicy() != Qt::NoFocus;
    state.focused = view()->hasFocus();
    state.invisible = !view()->isVisible();
    state.disabled = !view()->isEnabled();
    state.multiSelectable = view()->selectionMode() == QAbstractItemView::MultiSelection ||
                            view()->selectionMode() == QAbstractItemView::ExtendedSelection;
    return state;
}

QAccessibleInterface* ItemViewAccessible::cellAt(int row, int column) const {
    return row < 0 ? nullptr : Cell(row, column);
}

QString ItemViewAccessible::columnDescription(int column) const {
    const QAbstractItemModel* model = view()->model();
    return model ? model->headerData(column, Qt::Horizontal).toString() : QString();
}

int ItemViewAccessible::columnCount() const {
    const QAbstractItemModel* model = view()->model();
    return model ? model->columnCount(view()->rootIndex()) : 0;
}

int ItemViewAccessible::rowCount() const {
    const QAbstractItemModel* model = view()->model();
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

int ItemViewAccessible::selectedCellCount() const {
    const QItemSelectionModel* selection = view()->selectionModel();
    return selection ? static_cast<int>(selection->selectedIndexes().size()) : 0;
}

int ItemViewAccessible::selectedRowCount() const {
    return static_cast<int>(selectedRows().size());
}

QList<QAccessibleInterface*> ItemViewAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (const QItemSelectionModel* selection = view()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedIndexes()) {
            cells.append(Cell(index.row(), index.column()));
        }
    }
    return cells;
}

QList<int> ItemViewAccessible::selectedRows() const {
    QList<int> rows;
    if (const QItemSelectionModel* selection = view()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedRows()) {
            rows.append(index.row());
        }
    }
    return rows;
}

bool ItemViewAccessible::isRowSelected(int row) const {
    const QItemSelectionModel* selection = view()->selectionModel();
    return selection && selection->isRowSelected(row, view()->rootIndex());
}

bool ItemViewAccessible::selectRow(int row) {
    QItemSelectionModel* selection = view()->selectionModel();
    if (!selection || view()->selectionMode() == QAbstractItemView::NoSelection || row < 0 ||
        row >= rowCount()) {
        return false;
    }
    const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
    const bool single = view()->selectionMode() == QAbstractItemView::SingleSelection;
    selection->select(index,
                      (single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                          QItemSelectionModel::Rows);
    return true;
}

bool ItemViewAccessible::unselectRow(int row) {
    QItemSelectionModel* selection = view()->selectionModel();
    if (!selection || row < 0 || row >= rowCount()) {
        return false;
    }
    selection->select(view()->model()->index(row, 0, view()->rootIndex()),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void ItemViewAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    ForgetCells();
}

QStringList ItemViewAccessible::actionNames() const {
    if (!view()->isEnabled() || view()->focusPolicy() == Qt::NoFocus) {
        return {};
    }
    return {setFocusAction()};
}

void ItemViewAccessible::doAction(const QString& actionName) {
    if (actionName == setFocusAction() && view()->isEnabled()) {
        view()->activateWindow();
        view()->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace updatedeck
