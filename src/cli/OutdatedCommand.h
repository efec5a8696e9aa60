#pragma once

#include "CliCommand.h"

namespace updatedeck {

// The exit status of a check that found packages behind, apart from 1 (failed): scripts and
// monitoring can tell the two apart.
inline constexpr int kSomethingBehindStatus = 10;

// outdated [--card M | --device | --serial S] [--json]: signs in as `catalogue` does and prints
// one line "NAME INSTALLED LATEST" per package the install history says the target holds in an
// older version than the catalogue's latest. Status 0 when nothing is behind, 10 when something
// is, 1 when the answer is unknown (a failed sign-in or a catalogue load left short).
int RunOutdatedCommand(CliRun& run);

}  // namespace updatedeck
