#pragma once

#include <vector>

#include "InstallRecord.h"

namespace updatedeck {

// What the card must hold by its history: for each row installed onto `card`, the install of
// its newest version, one per language, newest first. A file that a later install of another
// row wrote again is left to that install, since its bytes on the card are the later ones.
// Given-up installs, and installs that name no files, set nothing the card must hold.
std::vector<InstallRecord> NewestCardManifests(const std::vector<InstallRecord>& records,
                                               const InstallTarget& card);

}  // namespace updatedeck
