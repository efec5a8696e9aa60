/*
 * Removes a tree from the bottom up, since a folder can be removed only once it is empty.
 * DeleteTree settles what the path itself is, then DeleteContents empties the folder through its
 * handle, and the final rmdir takes the folder away.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DirHandle.h"
#include "FileHelpers.h"

namespace updatedeck {
namespace {

void DeleteContents(const DirHandle& dir, const std::string& path, FileOpResult& result) {
    std::string listError;
    for (const DirHandle::Entry& entry : dir.List(listError)) {
        const std::string entryPath = path + "/" + entry.name;
        // This comes before OpenChild because a subfolder lacking read or search permission could
        // not be opened and emptied.
        MakeWritable(dir, entry.name, entry.kind);
        if (entry.kind == DirHandle::Kind::Folder) {
            const DirHandle child = dir.OpenChild(entry.name);
            if (!child.ok()) {
                result.Fail(entryPath, child.error());
                continue;
            }
            DeleteContents(child, entryPath, result);
        }
        const int flags = entry.kind == DirHandle::Kind::Folder ? AT_REMOVEDIR : 0;
        // If something inside a subfolder could not be deleted, this fails as well, so the result
        // names both the entry and the folders above it.
        if (unlinkat(dir.fd(), entry.name.c_str(), flags) != 0) {
            result.Fail(entryPath, std::strerror(errno));
        }
    }
    if (!listError.empty()) {
        result.Fail(path, listError);
    }
}

}  // namespace

FileOpResult DeleteTree(const std::string& folder) {
    FileOpResult result;
    if (folder.empty()) {
        return result;
    }
    struct stat info;
    // lstat looks at the link, not its target. A missing path falls through to Open, which reports
    // it.
    if (lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        if (!S_ISLNK(info.st_mode)) {
            result.Fail(folder, std::strerror(ENOTDIR));
        } else if (unlink(folder.c_str()) != 0) {
            result.Fail(folder, std::strerror(errno));
        }
        return result;
    }
    const DirHandle dir = DirHandle::Open(folder, false);
    if (!dir.ok()) {
        result.Fail(folder, dir.error());
        return result;
    }
    // Entries of a folder without write permission cannot be removed.
    if (fstat(dir.fd(), &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU) {
        fchmod(dir.fd(), (info.st_mode & 07777) | S_IRWXU);
    }
    DeleteContents(dir, folder, result);
    if (rmdir(folder.c_str()) != 0) {
        result.Fail(folder, std::strerror(errno));
    }
    return result;
}

}  // namespace updatedeck
