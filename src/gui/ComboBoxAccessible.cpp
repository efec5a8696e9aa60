/*
 * Supplies the accessible interface of combo boxes: once Install has registered the factory, Qt
 * asks it for an interface and gets a ComboBoxAccessible for a QComboBox. The class keeps no data
 * of its own; queries read the live box, so whether it is editable decides its text, its state and
 * its number of children together. The drop-down list and the edit field answer through the
 * interfaces Qt finds for those widgets.
 */
#include "ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace updatedeck {
namespace {

// The list first, the edit field of an editable box second.
constexpr int kListChild = 0;
constexpr int kEditChild = 1;

// Null for an object of another kind lets Qt go on to its other factories.
QAccessibleInterface* MakeComboBoxAccessible(const QString&, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new ComboBoxAccessible(box) : nullptr;
}

}  // namespace

ComboBoxAccessible::ComboBoxAccessible(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

void ComboBoxAccessible::Install() {
    // The static's initialiser runs once, so a second call cannot register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&MakeComboBoxAccessible);
        return true;
    }();
    (void)installed;
}

QComboBox* ComboBoxAccessible::box() const {
    return static_cast<QComboBox*>(widget());
}

// An entry shown shortened carries its whole text for screen readers.
QString ComboBoxAccessible::currentText() const {
    if (box()->isEditable()) {
        return box()->lineEdit()->text();
    }
    // With no entry selected, or an entry without this role, the string is empty and the box's own
    // text stands in.
    const QString whole = box()->currentData(Qt::AccessibleTextRole).toString();
    return whole.isEmpty() ? box()->currentText() : whole;
}

QString ComboBoxAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
        case QAccessible::Name: {
            const QString name = QAccessibleWidget::text(kind);
            return name.isEmpty() ? currentText() : name;
        }
        case QAccessible::Value:
            return currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(kind);
    }
}

QAccessible::State ComboBoxAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = box()->view()->isVisible();
    state.editable = box()->isEditable();
    return state;
}

// A box open over a cell of a list lies on the list's viewport, which screen readers never see:
// the list itself holds it.
QAccessibleInterface* ComboBoxAccessible::parent() const {
    // For a box over a cell the chain is box, viewport, list: holder is the viewport and area the
    // list. A box placed elsewhere fails the test and keeps its ordinary parent.
    QWidget* holder = box()->parentWidget();
    auto* area = holder ? qobject_cast<QAbstractScrollArea*>(holder->parentWidget()) : nullptr;
    if (area && area->viewport() == holder) {
        return QAccessible::queryAccessibleInterface(area);
    }
    return QAccessibleWidget::parent();
}

int ComboBoxAccessible::childCount() const {
    return box()->isEditable() ? 2 : 1;
}

QAccessibleInterface* ComboBoxAccessible::child(int index) const {
    if (index == kListChild) {
        return QAccessible::queryAccessibleInterface(box()->view());
    }
    if (index == kEditChild && box()->isEditable()) {
        return QAccessible::queryAccessibleInterface(box()->lineEdit());
    }
    return nullptr;
}

// Must mirror child(): the list gives 0, the edit field of an editable box 1, and null or a
// stranger -1.
int ComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) {
        return -1;
    }
    if (child->object() == box()->view()) {
        return kListChild;
    }
    if (box()->isEditable() && child->object() == box()->lineEdit()) {
        return kEditChild;
    }
    return -1;
}

QAccessibleInterface* ComboBoxAccessible::childAt(int x, int y) const {
    // Only the edit field is looked up by position, in screen coordinates; null means no child
    // lies there.
    if (!box()->isEditable()) {
        return nullptr;
    }
    QLineEdit* edit = box()->lineEdit();
    const QRect onScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    return onScreen.contains(x, y) ? child(kEditChild) : nullptr;
}

QStringList ComboBoxAccessible::actionNames() const {
    return {showMenuAction(), pressAction()};
}

void ComboBoxAccessible::doAction(const QString& actionName) {
    if (actionName != showMenuAction() && actionName != pressAction()) {
        return;
    }
    // Both actions toggle, so pressing an open box closes it.
    if (box()->view()->isVisible()) {
        box()->hidePopup();
    } else {
        box()->showPopup();
    }
}

QStringList ComboBoxAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

}  // namespace updatedeck
