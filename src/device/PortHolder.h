#pragma once

#include <string>

namespace updatedeck {

// Names the process that most likely holds a serial port open, as "NAME, pid N", by looking for
// an open descriptor on the port under <procRoot>/<pid>/fd. Empty when none is found, which is
// also the answer when the holder belongs to another user and its descriptors cannot be read.
std::string FindPortHolder(const std::string& procRoot, const std::string& portPath);

}  // namespace updatedeck
