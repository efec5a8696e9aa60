#pragma once

#include <map>
#include <string>

#include "DownloadRun.h"

namespace updatedeck {

// The list as a run that installs only some of its rows sees it: the other rows have no name, so
// the run passes them by, and each chosen row offers the version asked for. Rows keep their
// places: the first row is still the public package.
class ChosenRowsList : public DownloadRunList {
  public:
    // `versions`: per row name, the version to install.
    ChosenRowsList(DownloadRunList& list, std::map<std::string, std::string> versions)
        : list_(list), versions_(std::move(versions)) {}

    int RowCount() override { return list_.RowCount(); }
    std::string Cell(int row, int column) override;
    void SetCell(int row, int column, const std::string& text) override {
        list_.SetCell(row, column, text);
    }
    void SetInstalledFromThisPc(int row, bool fromThisPc) override {
        list_.SetInstalledFromThisPc(row, fromThisPc);
    }

  private:
    DownloadRunList& list_;
    std::map<std::string, std::string> versions_;
};

}  // namespace updatedeck
