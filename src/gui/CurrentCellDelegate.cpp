/*
 * Paints a cell the standard way without its focus frame, then adds a frame of its own if the cell
 * is the current one of a focused view.
 */
#include "CurrentCellDelegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPen>

namespace updatedeck {

void CurrentCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;  // the style's own frame would not show
    QStyledItemDelegate::paint(painter, plain, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view || !view->hasFocus() || view->currentIndex() != index) {
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    QPen pen(option.palette.color(QPalette::Active,
                                  selected ? QPalette::HighlightedText : QPalette::Highlight));
    pen.setWidth(2);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The pen straddles the outline by one pixel each side: in a cell 100 wide the outline runs
    // from 1 to 99 and the ink from 0 to 100, inside the cell.
    painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    painter->restore();
}

}  // namespace updatedeck
