#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace updatedeck {

// What screen readers and UI automation see of a combo box: its accessible name where it has
// one, its current text as the value. Qt's own interface on Linux names a box by its current
// text and ignores the name the window gave it, so a box that says "English" could not be told
// from the language list it is; this one keeps the name and otherwise offers what Qt's does (the
// drop-down list and the edit field as children, the open action).
class ComboBoxAccessible : public QAccessibleWidget {
  public:
    explicit ComboBoxAccessible(QComboBox* box);

    // Makes every combo box created afterwards use this interface. Call before the first box
    // of a window is created; later calls do nothing.
    static void Install();

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QAccessibleInterface* parent() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

  private:
    QComboBox* box() const;
    QString currentText() const;
};

}  // namespace updatedeck
