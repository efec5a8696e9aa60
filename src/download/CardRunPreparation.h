#pragma once

#include <string>

#include "app/SessionState.h"

namespace updatedeck {

// What every press of Download does first, in either mode: the download and staging folders
// cleared of earlier runs' files.
void ClearEarlierRunFiles(const std::string& appDir);

// What pressing Download does on the chosen card before the run starts, for the window and the
// command line alike: the earlier runs' files cleared and the card's identity file written.
void PrepareCardRun(const SessionState& session);

}  // namespace updatedeck
