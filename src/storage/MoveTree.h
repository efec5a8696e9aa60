#pragma once

#include <string>

#include "DirHandle.h"
#include "FileHelpers.h"

namespace updatedeck {

// Moves every entry of `from` into `to` (whose path, for the messages, is `toPath`): folders
// that exist there already are merged, files replace files of the same name, each by one rename
// on the same file system, so every file is the old one or the new one, never a mix. An entry
// that cannot be moved is reported and the others still move.
void MoveInto(const DirHandle& from, const DirHandle& to, const std::string& toPath,
              FileOpResult& result);

}  // namespace updatedeck
