#pragma once

#include <set>
#include <string>

namespace updatedeck {

class CComboListCtrl;

// The card check's ticks in the list's name column: the rows whose packages it found damaged on
// the card, so the user sees what is to be installed again.
class DamagedMarks {
  public:
    explicit DamagedMarks(CComboListCtrl& list) : list_(list) {}

    // Ticks the rows of `damaged` and takes the tick of an earlier check from every other row.
    void Mark(const std::set<std::string>& damaged);
    // Takes the tick from the rows of `mended`: a run or a repair installed them again.
    void Clear(const std::set<std::string>& mended);

  private:
    CComboListCtrl& list_;
};

}  // namespace updatedeck
