/*
 * Shows a set of package names as ticks by comparing it with each row's name text, so rows of the
 * same name are marked alike.
 */
#include "DamagedMarks.h"

#include "CComboListCtrl.h"
#include "QtText.h"
#include "catalogue/CatalogueListView.h"

namespace updatedeck {
namespace {

void Untick(QTableWidgetItem* item) {
    if (item && item->data(Qt::CheckStateRole).isValid()) {
        // An empty value removes the check box itself, where Qt::Unchecked would leave an empty
        // one. Items without a box are not written to.
        item->setData(Qt::CheckStateRole, QVariant());
    }
}

}  // namespace

void DamagedMarks::Mark(const std::set<std::string>& damaged) {
    for (int row = 0; row < list_.rowCount(); ++row) {
        QTableWidgetItem* item = list_.item(row, kNameColumn);
        if (damaged.count(ToStdString(list_.CellText(row, kNameColumn))) > 0) {
            item->setCheckState(Qt::Checked);
        } else {
            Untick(item);
        }
    }
}

void DamagedMarks::Clear(const std::set<std::string>& mended) {
    for (int row = 0; row < list_.rowCount(); ++row) {
        if (mended.count(ToStdString(list_.CellText(row, kNameColumn))) > 0) {
            Untick(list_.item(row, kNameColumn));
        }
    }
}

}  // namespace updatedeck
