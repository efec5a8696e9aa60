#pragma once

#include <string>

namespace updatedeck {

// The software list as the loads fill it: four columns (name, version to install, installed
// version, release date). The window's implementation hands each call to its own thread and
// returns when it is done, so a load may run on a worker.
class CatalogueListView {
  public:
    virtual ~CatalogueListView() = default;
    virtual void ClearRows() = 0;
    // Inserts an empty row before `index`; an index beyond the end appends. Returns the index
    // the row got.
    virtual int InsertRow(int index) = 0;
    virtual void SetCell(int row, int column, const std::string& text) = 0;
    virtual int RowCount() = 0;
    // Whether the row's installed version is only what this PC last installed anywhere
    // ("Version.ini"), not a recorded install onto the card or scanner. Only the window shows it.
    virtual void SetInstalledFromThisPc(int /*row*/, bool /*fromThisPc*/) {}
};

// The count label below the list; same threading rule as the list.
class CountLabel {
  public:
    virtual ~CountLabel() = default;
    virtual void SetText(const std::string& text) = 0;
};

inline constexpr int kListColumnCount = 4;
inline constexpr int kNameColumn = 0;
inline constexpr int kVersionColumn = 1;
inline constexpr int kInstalledColumn = 2;
inline constexpr int kDateColumn = 3;

}  // namespace updatedeck
