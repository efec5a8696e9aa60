#pragma once

#include <QStyledItemDelegate>

namespace updatedeck {

// With whole rows selected, the style's focus frame is drawn in the selection's own colour over
// the selected row, so Right and Left moved the current cell without a sign. This delegate
// frames the current cell while its list has the keyboard focus, in the selection's text
// colour on a selected row and in the selection's colour elsewhere.
class CurrentCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace updatedeck
