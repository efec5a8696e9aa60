#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace updatedeck {

struct FileResult {
    bool ok = false;
    std::string error;  // the system's reason when !ok
};

// Replaces the file's content as one step: the bytes go to a temporary file beside it, are
// flushed to the medium, and the temporary file is renamed over the old one. A crash, a full
// disk or a card pulled out half-way leaves either the old file or the new one, never a mix.
FileResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// The same for the entry `name` of the open folder `dirFd`, for folders reached through handles
// that must never lead elsewhere: the temporary file is created without following a link, and
// the rename replaces whatever entry is there instead of writing through it. The reason of a
// failure is the system's alone, without a path.
FileResult WriteFileAtomicallyAt(int dirFd, const std::string& name, std::string_view bytes);

// Ends the process at once, as _Exit does (nothing flushed, no destructors), but never in the
// middle of a WriteFileAtomically of another thread: a write under way gets up to `wait` to
// finish, so that leaving at any moment leaves no temporary file behind.
[[noreturn]] void ExitBetweenWrites(int status,
                                    std::chrono::milliseconds wait = std::chrono::seconds(2));

// Reads the whole file. Returns false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace updatedeck
