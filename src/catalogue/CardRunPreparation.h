#pragma once

#include "app/SessionState.h"

namespace updatedeck {

// What pressing Download does on the chosen card before the run starts, for the window and the
// command line alike: the download and staging folders cleared of earlier runs' files, and the
// card's identity file written.
void PrepareCardRun(const SessionState& session);

}  // namespace updatedeck
