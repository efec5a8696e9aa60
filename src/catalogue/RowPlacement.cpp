#include "RowPlacement.h"

#include "SerialParts.h"

namespace updatedeck {
namespace {

// Shown variant rows in the Benz family sit right under the public row.
constexpr int kBenzVariantRow = 1;

RowPlacement AtPosition(const PlacementInput& in) {
    return RowPlacement{in.position, in.firstVersion};
}

RowPlacement AtListedCount(const PlacementInput& in) {
    return RowPlacement{in.listedCount, in.firstVersion};
}

RowPlacement VariantRow(std::string column1) {
    return RowPlacement{kBenzVariantRow, std::move(column1)};
}

}  // namespace

std::optional<RowPlacement> PlaceDiagEntry(const PlacementInput& in) {
    if (!IsBenzFamily(in.sessionSerial)) {
        return AtPosition(in);
    }
    if (HasCheckBoxPrefix(in.sessionSerial)) {
        return AtListedCount(in);
    }
    const VariantRadio radio = in.checkedRadio;
    if (in.name == "BENZ" && radio == VariantRadio::BenzObd) {
        return VariantRow(in.firstVersion);
    }
    if (in.name == "BENZ" && radio == VariantRadio::BenzNoObd) {
        return VariantRow(in.versionNo);
    }
    if (in.name == "SPRINTER" && radio == VariantRadio::Sprinter) {
        // The text comes from the fixed place in the reply, not from this entry's own first
        // version.
        RowPlacement row = VariantRow(in.firstAtSprinterPlace);
        row.sprinterShown = true;
        return row;
    }
    if (in.name == "SMART" && radio == VariantRadio::Smart) {
        RowPlacement row = VariantRow(in.firstAtSmartPlace);
        row.smartShown = true;
        return row;
    }
    // The rules above each need another radio, so with this one even BENZ, SPRINTER and SMART
    // entries arrive here and are listed one after another.
    if (radio == VariantRadio::NoObd) {
        return AtListedCount(in);
    }
    return std::nullopt;
}

}  // namespace updatedeck
