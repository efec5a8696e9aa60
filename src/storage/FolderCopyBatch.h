#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "DirHandle.h"
#include "FileHelpers.h"

namespace updatedeck {

// The files copied into one folder, each written completely or not at all, with one flush of
// the medium for all of them instead of one per file (a card takes tens of milliseconds per
// flush): every file first goes to a temporary file, the medium is flushed once, and only then
// is each renamed over its target. A medium pulled out half-way keeps old files or new ones.
class FolderCopyBatch {
  public:
    FolderCopyBatch(const DirHandle& to, std::string toPath)
        : to_(to), toPath_(std::move(toPath)) {}
    FolderCopyBatch(const FolderCopyBatch&) = delete;
    FolderCopyBatch& operator=(const FolderCopyBatch&) = delete;
    // Removes the temporary files of copies not committed.
    ~FolderCopyBatch();

    // Copies `name` of `from` into a temporary file; a failure goes to `result`.
    void Stage(const DirHandle& from, std::string_view name, FileOpResult& result);
    // Flushes the staged files and renames each into place.
    void Commit(FileOpResult& result);

  private:
    struct Staged {
        std::string temp;
        std::string name;
    };
    void Discard();

    const DirHandle& to_;
    std::string toPath_;
    std::vector<Staged> staged_;
    off_t stagedBytes_ = 0;
};

}  // namespace updatedeck
