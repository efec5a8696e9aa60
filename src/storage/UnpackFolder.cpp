/*
 * Creates a member's file relative to its parent folder's open handle, so the folders above it are
 * not looked up by name a second time.
 */
#include "UnpackFolder.h"

#include <fcntl.h>

#include <string>

namespace updatedeck {
namespace {

constexpr mode_t kFileMode = 0644;

}  // namespace

int UnpackFolder::CreateFile(std::string_view path) {
    const DirHandle* folder = cursor_.Reach(FolderPart(path), true);
    if (folder == nullptr) {
        return -1;
    }
    const std::string name(NamePart(path));
    // O_NOFOLLOW makes the open fail on a symbolic link under that name instead of writing to its
    // target.
    return openat(folder->fd(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                  kFileMode);
}

}  // namespace updatedeck
