#include "FolderCursor.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace updatedeck {
namespace {

constexpr mode_t kFolderMode = 0755;

// Entering first: a folder that is there already, the common case once the first member of a
// folder made it, costs one lookup instead of a refused mkdir and an open.
DirHandle Enter(const DirHandle& parent, const std::string& name, bool make) {
    DirHandle child = parent.WalkChild(name);
    if (child.ok() || !make || errno != ENOENT) {
        return child;
    }
    if (mkdirat(parent.fd(), name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        return DirHandle();
    }
    return parent.WalkChild(name);
}

}  // namespace

const DirHandle* FolderCursor::Reach(std::string_view path, bool make) {
    if (path.empty()) {
        return &root_;
    }
    if (current_.ok() && path == currentPath_) {
        return &current_;
    }
    current_ = DirHandle();
    DirHandle reached;
    const DirHandle* at = &root_;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        DirHandle child = Enter(*at, std::string(path.substr(start, end - start)), make);
        if (!child.ok()) {
            errno = errno != 0 ? errno : ENOTDIR;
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

std::string_view FolderPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view NamePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace updatedeck
