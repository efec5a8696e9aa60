/*
 * Keeps the rows and the count text in memory behind one mutex that each method takes, so a load
 * may write while another thread reads. Readers get copies, which later changes do not touch.
 */
#include "RecordedList.h"

namespace updatedeck {

void RecordedList::ClearRows() {
    std::lock_guard lock(mutex_);
    rows_.clear();
}

int RecordedList::InsertRow(int index) {
    std::lock_guard lock(mutex_);
    // An index outside the list appends: with three rows, both -1 and 7 give row 3. Callers should
    // use the returned index for their cells.
    const int at = index < 0 || index > static_cast<int>(rows_.size())
                       ? static_cast<int>(rows_.size())
                       : index;
    rows_.insert(rows_.begin() + at, ListRow{});
    return at;
}

void RecordedList::SetCell(int row, int column, const std::string& text) {
    std::lock_guard lock(mutex_);
    // Cells outside the list are ignored, so a row cleared meanwhile does no harm.
    if (row >= 0 && row < static_cast<int>(rows_.size()) && column >= 0 &&
        column < kListColumnCount) {
        rows_[row][column] = text;
    }
}

int RecordedList::RowCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
}

void RecordedList::SetText(const std::string& text) {
    std::lock_guard lock(mutex_);
    countText_ = text;
}

std::vector<ListRow> RecordedList::rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

std::string RecordedList::countText() const {
    std::lock_guard lock(mutex_);
    return countText_;
}

}  // namespace updatedeck
