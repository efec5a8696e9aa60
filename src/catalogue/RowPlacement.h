#pragma once

#include <optional>
#include <string>

#include "VariantLayout.h"

namespace updatedeck {

// What decides where a listed diagnostic entry goes.
struct PlacementInput {
    std::string sessionSerial;
    VariantRadio checkedRadio = VariantRadio::BenzObd;
    int position = 0;     // the entry's 1-based place in the reply
    int listedCount = 0;  // entries with a history so far, this one included
    std::string name;     // as shown
    std::string firstVersion;
    std::string versionNo;  // the catalogue's latest
    // The first versions at the fixed places of SMART (2) and SPRINTER (3) in the Benz family.
    std::string firstAtSmartPlace;
    std::string firstAtSprinterPlace;
};

struct RowPlacement {
    int rowIndex = 0;
    std::string column1;
    bool sprinterShown = false;
    bool smartShown = false;
};

// The first matching rule of the placement table; nothing when the entry gets no row.
std::optional<RowPlacement> PlaceDiagEntry(const PlacementInput& in);

}  // namespace updatedeck
