#include "UnpackFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace updatedeck {
namespace {

constexpr mode_t kFileMode = 0644;
constexpr mode_t kFolderMode = 0755;

// Opening first: a folder that is there already, the common case once the first member of a
// folder made it, costs one lookup instead of a refused mkdir and an open.
DirHandle EnterOrMake(const DirHandle& parent, const std::string& name) {
    DirHandle child = parent.OpenChild(name);
    if (child.ok() || errno != ENOENT) {
        return child;
    }
    if (mkdirat(parent.fd(), name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        return DirHandle();
    }
    return parent.OpenChild(name);
}

}  // namespace

const DirHandle* UnpackFolder::Folder(std::string_view path) {
    if (path.empty()) {
        return &root_;
    }
    if (current_.ok() && path == currentPath_) {
        return &current_;
    }
    current_ = DirHandle();
    DirHandle reached;
    const DirHandle* at = &root_;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        DirHandle child = EnterOrMake(*at, std::string(path.substr(start, end - start)));
        if (!child.ok()) {
            if (errno == 0) {
                errno = ENOTDIR;
            }
            return nullptr;
        }
        reached = std::move(child);
        at = &reached;
        start = end + 1;
    }
    current_ = std::move(reached);
    currentPath_ = path;
    return &current_;
}

int UnpackFolder::CreateFile(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view folderPath =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    const DirHandle* folder = Folder(folderPath);
    if (folder == nullptr) {
        return -1;
    }
    const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    return openat(folder->fd(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                  kFileMode);
}

}  // namespace updatedeck
