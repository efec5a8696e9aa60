/*
 * Walks down a folder tree one level at a time, holding the current folder open and opening the
 * next one relative to it. The path text grows alongside the handle and serves for the result and
 * for failure messages; on a failure it names the deepest folder reached.
 */
#include "DirHandle.h"
#include "FileHelpers.h"

namespace updatedeck {
namespace {

// Relies on List sorting by name; a link to a folder has its own kind and is not chosen.
const DirHandle::Entry* FirstFolder(const std::vector<DirHandle::Entry>& entries) {
    for (const DirHandle::Entry& entry : entries) {
        if (entry.kind == DirHandle::Kind::Folder) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

LeafFolder FindLeafFolder(const std::string& folder) {
    LeafFolder leaf{folder.ends_with('/') ? folder : folder + "/", {}};
    DirHandle dir = DirHandle::Open(leaf.path);
    while (dir.ok()) {
        std::string listError;
        const std::vector<DirHandle::Entry> entries = dir.List(listError);
        if (!listError.empty()) {
            leaf.result.Fail(leaf.path, listError);
            return leaf;
        }
        const DirHandle::Entry* sub = FirstFolder(entries);
        if (!sub) {
            return leaf;
        }
        DirHandle child = dir.OpenChild(sub->name);
        if (!child.ok()) {
            leaf.result.Fail(leaf.path + sub->name, child.error());
            return leaf;
        }
        leaf.path += sub->name + "/";
        dir = std::move(child);
    }
    // Reached only when the starting folder cannot be opened, because a child is checked before it
    // replaces `dir`.
    leaf.result.Fail(leaf.path, dir.error());
    return leaf;
}

}  // namespace updatedeck
