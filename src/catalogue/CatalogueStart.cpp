#include "CatalogueStart.h"

namespace updatedeck {
namespace {

void Call(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

}  // namespace

CatalogueStartResult StartCatalogue(CatalogueOpening& opening, VariantRadio radio,
                                    const SignedInTarget& target, const CatalogueStartShow& show) {
    CatalogueStartResult result;
    result.folderFailure = opening.MakeWorkingFolders();
    if (result.folderFailure) {
        return result;
    }
    result.layout = opening.Layout();
    const bool obdMode = IsObdRadio(radio);
    opening.model().SetObdMode(obdMode);
    result.combination = opening.Combination(obdMode);
    result.variant = opening.OpeningVariant(radio);
    if (show.variantDecided) {
        show.variantDecided(result);
    }
    const auto slowSteps = [&] {
        Call(show.beforeSerialBox);
        result.serialBox = opening.OpeningSerial(result.load);
        if (show.serialBoxChosen) {
            show.serialBoxChosen(result.serialBox);
        }
        result.load.Merge(
            opening.LoadList(result.serialBox.loadSerial, result.variant, show.output, target));
        result.count = show.output.list.RowCount();
        Call(show.afterLoad);
    };
    if (show.slowSteps) {
        show.slowSteps(slowSteps);
    } else {
        slowSteps();
    }
    return result;
}

}  // namespace updatedeck
