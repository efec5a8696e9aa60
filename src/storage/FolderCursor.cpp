/*
 * Turns folder paths below a root into open handles, keeping those of the last path so that the
 * next one opens only the folders that differ. `chain_` and `names_` run in parallel, one handle
 * and one name per level, and must be cut and extended together. A pointer from Reach holds only
 * until a call with another path.
 */
#include "FolderCursor.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace updatedeck {
namespace {

constexpr mode_t kFolderMode = 0755;
// The constructor reserves this many places and Reach never goes beyond them, so `chain_` does not
// reallocate and pointers into it survive push_back.
constexpr std::size_t kKeptDepth = 32;

// Entering first: a folder that is there already, the common case once the first member of a
// folder made it, costs one lookup instead of a refused mkdir and an open.
DirHandle Enter(const DirHandle& parent, const std::string& name, bool make) {
    DirHandle child = parent.WalkChild(name);
    if (child.ok() || !make || errno != ENOENT) {
        return child;
    }
    // EEXIST means another process made the entry after the first lookup; WalkChild then decides
    // whether it is a folder.
    if (mkdirat(parent.fd(), name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        return DirHandle();
    }
    return parent.WalkChild(name);
}

std::vector<std::string_view> PartsOf(std::string_view path) {
    std::vector<std::string_view> parts;
    // "a/b" and "a/b/" both give "a" and "b", while "a//b" has an empty part in the middle, which
    // Enter cannot open.
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

FolderCursor::FolderCursor(const DirHandle& root) : root_(root) {
    chain_.reserve(kKeptDepth);
}

const DirHandle* FolderCursor::Reach(std::string_view path, bool make) {
    if (path.empty()) {
        return &root_;
    }
    if (last_ != nullptr && path == lastPath_) {
        return last_;
    }
    // The erase below may destroy the handle this points to, and after a failure the old
    // `lastPath_` must not match.
    last_ = nullptr;
    const std::vector<std::string_view> parts = PartsOf(path);
    std::size_t shared = 0;
    while (shared < chain_.size() && shared < parts.size() && names_[shared] == parts[shared]) {
        ++shared;
    }
    // Going from "a/b/c" to "a/d" shares one level: "b" and "c" are closed and "d" is opened from
    // "a".
    chain_.erase(chain_.begin() + static_cast<std::ptrdiff_t>(shared), chain_.end());
    names_.resize(shared);
    const DirHandle* at = shared > 0 ? &chain_.back() : &root_;
    for (std::size_t i = shared; i < parts.size(); ++i) {
        DirHandle child = Enter(*at, std::string(parts[i]), make);
        if (!child.ok()) {
            errno = errno != 0 ? errno : ENOTDIR;
            return nullptr;
        }
        if (chain_.size() < kKeptDepth && at != &deepest_) {
            chain_.push_back(std::move(child));
            names_.emplace_back(parts[i]);
            at = &chain_.back();
        } else {
            // Levels past the limit take turns in this one handle, each opened from the one it
            // replaces, so a new path reopens them.
            deepest_ = std::move(child);
            at = &deepest_;
        }
    }
    lastPath_ = path;
    last_ = at;
    return last_;
}

// "a/b.bin" gives "a"; "b.bin" gives an empty path, which Reach answers with the root.
std::string_view FolderPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view NamePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace updatedeck
