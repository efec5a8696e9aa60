#pragma once

#include <functional>
#include <optional>

#include "CatalogueOpening.h"
#include "CatalogueOutcome.h"
#include "CatalogueQueries.h"
#include "InstalledColumn.h"
#include "SerialBox.h"
#include "VariantLayout.h"
#include "VariantState.h"
#include "app/Failure.h"

namespace updatedeck {

// What the catalogue's opening decided, for a front-end to show as it is.
struct CatalogueStartResult {
    // The working folders could not be made: shown, and nothing after that step happened.
    std::optional<Failure> folderFailure;
    VariantLayout layout;
    CombinationBox combination;
    VariantState variant;
    SerialBoxChoice serialBox;
    int count = 0;  // the rows the list holds after the load, which the count label shows
    // The product query's and the list load's failures.
    CatalogueOutcome load;

    bool opened() const { return !folderFailure; }
};

// How a front-end takes part in the opening. Empty members do nothing (`slowSteps` runs the
// steps on the calling thread).
struct CatalogueStartShow {
    // Where the load puts its rows and its count.
    CatalogueOutput output;
    // The variant controls, once decided and before any service call; on the calling thread.
    std::function<void(const CatalogueStartResult&)> variantDecided = nullptr;
    // Runs the steps that ask the services; the window runs them on a worker under its
    // initialising window. The hooks below are called from there.
    std::function<void(const std::function<void()>&)> slowSteps = nullptr;
    // First of the slow steps (the window looks for the scanner's port), then the serial box
    // once chosen, and last what follows the list load (the window's scanner check).
    std::function<void()> beforeSerialBox = nullptr;
    std::function<void(const SerialBoxChoice&)> serialBoxChosen = nullptr;
    std::function<void()> afterLoad = nullptr;
};

// The main window's opening, in one order for the window and the command line: the working
// folders, the variant layout, `radio` checked with the model's OBD mode and the combination
// box that go with it, the opening variant, the serial box (device mode asks the service for
// the account's scanners), and the list load of the serial box's serial number with the
// installed versions of `target`.
CatalogueStartResult StartCatalogue(CatalogueOpening& opening, VariantRadio radio,
                                    const SignedInTarget& target, const CatalogueStartShow& show);

}  // namespace updatedeck
