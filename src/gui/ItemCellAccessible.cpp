#include "ItemCellAccessible.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include "ItemViewAccessible.h"

namespace updatedeck {

ItemCellAccessible::ItemCellAccessible(QAbstractItemView* view, const QModelIndex& index,
                                       QAccessible::Role role)
    : view_(view), index_(index), role_(role) {}

ItemCellAccessible::ItemCellAccessible(QAbstractItemView* view, int column)
    : view_(view), headerColumn_(column), role_(QAccessible::ColumnHeader) {}

void* ItemCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface && !IsHeader()) {
        return static_cast<QAccessibleTableCellInterface*>(this);
    }
    if (type == QAccessible::ActionInterface && !IsHeader()) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

bool ItemCellAccessible::isValid() const {
    return view_ && (IsHeader() ? view_->model() != nullptr : index_.isValid());
}

QWindow* ItemCellAccessible::window() const {
    return view_ ? view_->window()->windowHandle() : nullptr;
}

ItemViewAccessible* ItemCellAccessible::list() const {
    return static_cast<ItemViewAccessible*>(QAccessible::queryAccessibleInterface(view_));
}

QAccessibleInterface* ItemCellAccessible::parent() const {
    return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr;
}

QString ItemCellAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) {
        return {};
    }
    if (IsHeader()) {
        return kind == QAccessible::Name
                   ? view_->model()->headerData(headerColumn_, Qt::Horizontal).toString()
                   : QString();
    }
    switch (kind) {
        case QAccessible::Name: {
            const QString whole = index_.data(Qt::AccessibleTextRole).toString();
            return whole.isEmpty() ? index_.data(Qt::DisplayRole).toString() : whole;
        }
        case QAccessible::Description:
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
    }
}

QRect ItemCellAccessible::rect() const {
    if (!isValid()) {
        return {};
    }
    if (IsHeader()) {
        const auto* table = qobject_cast<const QTableView*>(view_.data());
        if (!table) {
            return {};
        }
        const QHeaderView* header = table->horizontalHeader();
        const QRect section(header->sectionViewportPosition(headerColumn_), 0,
                            header->sectionSize(headerColumn_), header->height());
        return section.translated(header->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    return view_->visualRect(index_).translated(view_->viewport()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::State ItemCellAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QRect shown = view_->viewport()->rect();
    state.invisible =
        IsHeader() ? !view_->isVisible() : !view_->visualRect(index_).intersects(shown);
    if (IsHeader()) {
        return state;
    }
    const Qt::ItemFlags flags = index_.flags();
    state.disabled = !(flags & Qt::ItemIsEnabled);
    state.selectable = (flags & Qt::ItemIsSelectable) != 0;
    state.selected = isSelected();
    state.focusable = true;
    state.focused = view_->hasFocus() && view_->currentIndex() == QModelIndex(index_);
    if (flags & Qt::ItemIsUserCheckable) {
        state.checkable = true;
        state.checked = index_.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    return state;
}

bool ItemCellAccessible::isSelected() const {
    return isValid() && !IsHeader() && view_->selectionModel() &&
           view_->selectionModel()->isSelected(index_);
}

QList<QAccessibleInterface*> ItemCellAccessible::columnHeaderCells() const {
    ItemViewAccessible* table = list();
    QAccessibleInterface* header = table ? table->Cell(-1, columnIndex()) : nullptr;
    if (!header || !qobject_cast<const QTableView*>(view_.data())) {
        return {};
    }
    return {header};
}

int ItemCellAccessible::columnIndex() const {
    return IsHeader() ? headerColumn_ : index_.column();
}

int ItemCellAccessible::rowIndex() const {
    return IsHeader() ? -1 : index_.row();
}

QStringList ItemCellAccessible::actionNames() const {
    ItemViewAccessible* table = list();
    if (!isValid() || !table || !table->cellActions().names) {
        return {};
    }
    return table->cellActions().names(index_);
}

void ItemCellAccessible::doAction(const QString& actionName) {
    ItemViewAccessible* table = list();
    if (isValid() && table && table->cellActions().run && actionNames().contains(actionName)) {
        table->cellActions().run(index_, actionName);
    }
}

}  // namespace updatedeck
