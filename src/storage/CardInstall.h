#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CardNameRules.h"
#include "FileHelpers.h"
#include "PackageArchive.h"

namespace updatedeck {

// Where a package goes on the card: a public package stays in the card's root as it unpacks;
// the "TQ_CORE" tree of a diagnostic package is merged into the scanner's software folder
// ("HB2"), the rest of it stays in the root.
enum class CardPackageKind { Public, Diagnostic };

struct CardInstallResult {
    FileOpResult written;   // why the package was refused, could not be unpacked or moved
    FileOpResult readBack;  // files the card does not hold as the package does
    std::optional<RefusedName> refusedName;  // a member the card's file system cannot hold
    // A member that would land on the card's identity file, which belongs to the program.
    std::optional<std::string> identityMember;
    bool packageRefused = false;  // the package breaks the unpacking rules (UnpackResult::refused)
    // Once moved into place: every file of the package, by its path from the card's root.
    std::vector<PackedFile> files;
    bool ok() const { return written.ok() && readBack.ok(); }
    bool noSpace() const { return written.noSpace; }
    bool mediumGone() const { return written.mediumGone || readBack.mediumGone; }
    std::vector<std::string> Failures() const;
};

// Installs the package onto the card, writing each byte once. Before anything is written it
// refuses a package with a name the card's file system cannot hold, and one that does not fit
// in the card's free space (noSpace). Then it unpacks into a temporary folder on the card,
// flushes it to the card, moves each file into its place by a rename that replaces a file of
// the same name whole, removes what is left of the temporary folder and reads every file back
// from the card itself. Nothing in "HB2" that the package does not hold is touched.
CardInstallResult InstallOnCard(const std::string& package, const std::string& cardDrive,
                                const std::string& codePage, CardPackageKind kind,
                                const UnpackProgress& progress = {});

}  // namespace updatedeck
