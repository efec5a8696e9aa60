/*
 * Collects copies as temporary files in the target folder and puts them in place in groups. Stage
 * adds a copy and commits by itself once the group reaches a limit; Commit flushes, then renames.
 * The caller must finish with Commit, since the destructor deletes whatever is still staged. The
 * target handle is held by reference and has to outlive the batch.
 */
#include "FolderCopyBatch.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace updatedeck {
namespace {

// Staged copies take room beside the files they replace; a batch is committed before they take
// much of a card.
constexpr std::size_t kMaxStagedFiles = 256;
constexpr off_t kMaxStagedBytes = 64 * 1024 * 1024;

}  // namespace

FolderCopyBatch::~FolderCopyBatch() {
    Discard();
}

void FolderCopyBatch::Stage(const DirHandle& from, std::string_view name, FileOpResult& result) {
    Staged copy{{}, std::string(name)};
    const std::string reason = CopyToTemporary(from, name, to_, copy.temp, false);
    if (!reason.empty()) {
        // Saved before the string work below, which may change errno.
        const int error = errno;
        result.Fail(toPath_ + "/" + copy.name, reason);
        result.noSpace = result.noSpace || IsNoSpaceError(error);
        result.mediumGone = result.mediumGone || IsMediumGoneError(error);
        return;
    }
    struct stat info;
    if (fstatat(to_.fd(), copy.temp.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        stagedBytes_ += info.st_size;
    }
    staged_.push_back(std::move(copy));
    // The 256th file, or the copy that brings the total to 64 MiB (67108864 bytes), triggers the
    // commit; a size that could not be read still counts as a file.
    if (staged_.size() >= kMaxStagedFiles || stagedBytes_ >= kMaxStagedBytes) {
        Commit(result);
    }
}

void FolderCopyBatch::Commit(FileOpResult& result) {
    if (staged_.empty()) {
        return;
    }
    // One call flushes the whole file system that holds the folder. It must come before the
    // renames, or a target name could point to data that is not yet on the medium.
    if (syncfs(to_.fd()) != 0) {
        const int error = errno;
        for (const Staged& copy : staged_) {
            result.FailSystem(toPath_ + "/" + copy.name, error);
        }
        Discard();
        return;
    }
    for (const Staged& copy : staged_) {
        // A failed rename costs only its own file: its temporary copy is removed and the loop goes
        // on.
        if (renameat(to_.fd(), copy.temp.c_str(), to_.fd(), copy.name.c_str()) != 0) {
            result.FailSystem(toPath_ + "/" + copy.name, errno);
            unlinkat(to_.fd(), copy.temp.c_str(), 0);
        }
    }
    staged_.clear();
    stagedBytes_ = 0;
    // The new names live in the folder, so the folder is flushed as well.
    fsync(to_.fd());
}

void FolderCopyBatch::Discard() {
    for (const Staged& copy : staged_) {
        unlinkat(to_.fd(), copy.temp.c_str(), 0);
    }
    staged_.clear();
    stagedBytes_ = 0;
}

}  // namespace updatedeck
