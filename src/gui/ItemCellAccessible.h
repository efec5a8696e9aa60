#pragma once

#include <QAccessible>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;

namespace updatedeck {

class ItemViewAccessible;

// One cell of an ItemViewAccessible as screen readers see it, or one of its column headers
// (no model index then): its text, its place, its state and the actions its list gives it.
class ItemCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
  public:
    // A cell of the model.
    ItemCellAccessible(QAbstractItemView* view, const QModelIndex& index, QAccessible::Role role);
    // The header cell of `column`.
    ItemCellAccessible(QAbstractItemView* view, int column);

    bool Shows(const QModelIndex& index) const { return index_ == index; }

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    bool IsHeader() const { return headerColumn_ >= 0; }
    ItemViewAccessible* list() const;

    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex index_;
    int headerColumn_ = -1;
    QAccessible::Role role_;
};

}  // namespace updatedeck
