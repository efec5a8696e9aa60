#include "ListAccessibility.h"

#include <QAbstractItemView>
#include <QPointer>

#include "CComboListCtrl.h"
#include "CInPlaceCombo.h"
#include "ComboBoxAccessible.h"
#include "ItemViewAccessible.h"

namespace updatedeck {
namespace {

CellActions SoftwareListActions(CComboListCtrl* list) {
    const QPointer<CComboListCtrl> guarded(list);
    CellActions actions;
    actions.names = [guarded](const QModelIndex& index) -> QStringList {
        if (!guarded) {
            return {};
        }
        const QString focus = QAccessibleActionInterface::setFocusAction();
        if (guarded->IsCheckBoxCell(index.row(), index.column())) {
            return {QAccessibleActionInterface::toggleAction(), focus};
        }
        if (guarded->CanOpenCell(index.row(), index.column())) {
            return {QAccessibleActionInterface::pressAction(), focus};
        }
        return {focus};
    };
    actions.run = [guarded](const QModelIndex& index, const QString& action) {
        if (!guarded) {
            return;
        }
        guarded->setCurrentCell(index.row(), index.column());
        guarded->setFocus(Qt::OtherFocusReason);
        if (action == QAccessibleActionInterface::toggleAction()) {
            const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            guarded->model()->setData(index, checked ? Qt::Unchecked : Qt::Checked,
                                      Qt::CheckStateRole);
        } else if (action == QAccessibleActionInterface::pressAction()) {
            guarded->OpenCellAndDropDown(index.row(), index.column());
        }
    };
    return actions;
}

CellActions ChoiceActions(CInPlaceCombo* combo) {
    const QPointer<CInPlaceCombo> guarded(combo);
    CellActions actions;
    actions.names = [](const QModelIndex&) {
        return QStringList{QAccessibleActionInterface::pressAction()};
    };
    actions.run = [guarded](const QModelIndex& index, const QString&) {
        if (guarded) {
            guarded->Choose(index.row());
        }
    };
    return actions;
}

// The editor whose drop-down part `view` is, if it is one.
CInPlaceCombo* EditorOfDropDown(QAbstractItemView* view) {
    QWidget* container = view->parentWidget();
    auto* combo = container ? qobject_cast<CInPlaceCombo*>(container->parentWidget()) : nullptr;
    return combo && combo->view() == view ? combo : nullptr;
}

QAccessibleInterface* MakeListAccessible(const QString&, QObject* object) {
    if (auto* list = qobject_cast<CComboListCtrl*>(object)) {
        return new ItemViewAccessible(list, SoftwareListActions(list));
    }
    auto* view = qobject_cast<QAbstractItemView*>(object);
    if (CInPlaceCombo* combo = view ? EditorOfDropDown(view) : nullptr) {
        return new ItemViewAccessible(view, ChoiceActions(combo));
    }
    return nullptr;
}

}  // namespace

void InstallListAccessibility() {
    // The editor reports the list as its parent only through its own interface.
    ComboBoxAccessible::Install();
    static const bool installed = [] {
        QAccessible::installFactory(&MakeListAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace updatedeck
