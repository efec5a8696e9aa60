/*
 * Merges one folder's entries into another, descending only where both sides have a real folder of
 * the same name; a folder the target lacks moves whole, by a single rename.
 */
#include "MoveTree.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace updatedeck {

void MoveInto(const DirHandle& from, const DirHandle& to, const std::string& toPath,
              FileOpResult& result) {
    std::string listError;
    for (const DirHandle::Entry& entry : from.List(listError)) {
        const std::string entryPath = toPath + "/" + entry.name;
        struct stat there;
        // Links are not followed: a link to a folder in the target does not count as a folder, so
        // nothing is merged through it, and a file of that name replaces the link itself.
        const bool exists = fstatat(to.fd(), entry.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
        if (entry.kind == DirHandle::Kind::Folder && exists && S_ISDIR(there.st_mode)) {
            const DirHandle fromChild = from.OpenChild(entry.name);
            const DirHandle toChild = to.OpenChild(entry.name);
            if (!fromChild.ok() || !toChild.ok()) {
                result.Fail(entryPath, fromChild.ok() ? toChild.error() : fromChild.error());
                continue;
            }
            MoveInto(fromChild, toChild, entryPath, result);
        } else if (exists && (S_ISDIR(there.st_mode) || entry.kind == DirHandle::Kind::Folder)) {
            result.Fail(entryPath, "a file and a folder of the same name");
        } else if (renameat(from.fd(), entry.name.c_str(), to.fd(), entry.name.c_str()) != 0) {
            result.FailSystem(entryPath, errno);
        }
    }
    if (!listError.empty()) {
        result.Fail(toPath, listError);
    }
}

}  // namespace updatedeck
