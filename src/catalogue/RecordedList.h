#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "CatalogueListView.h"

namespace updatedeck {

using ListRow = std::array<std::string, kListColumnCount>;

// The list and the count label held in memory: what the command line prints and tests compare.
class RecordedList : public CatalogueListView, public CountLabel {
  public:
    void ClearRows() override;
    int InsertRow(int index) override;
    void SetCell(int row, int column, const std::string& text) override;
    int RowCount() override;
    void SetText(const std::string& text) override;

    std::vector<ListRow> rows() const;
    std::string countText() const;

  private:
    mutable std::mutex mutex_;
    std::vector<ListRow> rows_;
    std::string countText_;
};

}  // namespace updatedeck
