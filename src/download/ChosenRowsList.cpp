#include "ChosenRowsList.h"

#include "catalogue/CatalogueListView.h"

namespace updatedeck {

std::string ChosenRowsList::Cell(int row, int column) {
    const auto chosen = versions_.find(list_.Cell(row, kNameColumn));
    if (chosen == versions_.end()) {
        return column == kNameColumn ? std::string() : list_.Cell(row, column);
    }
    return column == kVersionColumn ? chosen->second : list_.Cell(row, column);
}

}  // namespace updatedeck
