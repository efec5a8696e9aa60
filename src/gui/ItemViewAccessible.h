#pragma once

#include <QAccessibleObject>
#include <functional>
#include <map>
#include <utility>

class QAbstractItemView;

namespace updatedeck {

class ItemCellAccessible;

// What a list does when a screen reader acts on one of its cells: the actions a cell offers (the
// first is its default) and what each does. Without them a cell only reports what it shows.
struct CellActions {
    std::function<QStringList(const QModelIndex&)> names;
    std::function<void(const QModelIndex&, const QString&)> run;
};

// What screen readers see of a list or table of ours: one child per header cell, then one per
// cell in reading order (the order the view's own focus events count in), then whatever editor
// sits open over a cell, so that a reader walking down from the window finds it. Cells act as
// the owner says, and the list takes the focus when asked.
class ItemViewAccessible : public QAccessibleObject,
                           public QAccessibleTableInterface,
                           public QAccessibleActionInterface {
  public:
    ItemViewAccessible(QAbstractItemView* view, CellActions actions);
    ~ItemViewAccessible() override;

    QAbstractItemView* view() const;
    const CellActions& cellActions() const { return actions_; }
    // The interface of a cell; the header cell of `column` for row -1.
    QAccessibleInterface* Cell(int row, int column) const;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    int HeaderRows() const;
    QWidgetList OpenEditors() const;
    void ForgetCells();

    CellActions actions_;
    // Screen readers keep a cell's id between calls, so a cell keeps its interface until the
    // model changes under it.
    mutable std::map<std::pair<int, int>, ItemCellAccessible*> cells_;
};

}  // namespace updatedeck
