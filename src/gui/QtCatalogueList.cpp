/*
 * Fills the software list for the catalogue loads: InsertRow gives back the index that the cell
 * calls then take, and results come back through locals the handed-over lambda writes.
 */
#include "QtCatalogueList.h"

#include "BlockingWork.h"
#include "QtText.h"

namespace updatedeck {

void QtCatalogueList::ClearRows() {
    RunOnThreadOf(list_, [this] { list_->setRowCount(0); });
}

int QtCatalogueList::InsertRow(int index) {
    int at = 0;
    RunOnThreadOf(list_, [&] { at = list_->InsertEmptyRow(index); });
    return at;
}

void QtCatalogueList::SetCell(int row, int column, const std::string& text) {
    RunOnThreadOf(list_, [&] {
        // Tested on the list's own thread, so the row count cannot change between test and write;
        // a negative or outdated row is dropped.
        if (row >= 0 && row < list_->rowCount()) {
            list_->SetCellText(row, column, ToQString(text));
        }
    });
}

void QtCatalogueList::SetInstalledFromThisPc(int row, bool fromThisPc) {
    RunOnThreadOf(list_, [&] {
        if (row >= 0 && row < list_->rowCount()) {
            list_->MarkStandIn(row, kInstalledColumn, fromThisPc);
        }
    });
}

void QtCatalogueList::SetText(const std::string& text) {
    RunOnThreadOf(list_, [&] {
        // The QPointer is null once the label is destroyed; the text is then dropped.
        if (count_) {
            count_->setText(ToQString(text));
        }
    });
}

int QtCatalogueList::RowCount() {
    int rows = 0;
    RunOnThreadOf(list_, [&] { rows = list_->rowCount(); });
    return rows;
}

}  // namespace updatedeck
