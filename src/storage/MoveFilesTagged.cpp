/*
 * Moves files into one target folder, adding "@" and a row number to each name: "A.BIN" for row 3
 * arrives as "A.BIN@3". The files come either from one folder's listing or from a list of paths
 * below a root, and both ways end in MoveOneTagged, which renames a file in its own folder and
 * then moves it across. Failures gather in one FileOpResult. A file that cannot be tagged does not
 * stop the rest, but a failed move across does.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DirHandle.h"
#include "FileHelpers.h"

namespace updatedeck {
namespace {

// Across one file system a rename moves the file in one step; across two it is copied
// completely and only then removed from the source.
std::string MoveAcross(const DirHandle& from, const DirHandle& to, const std::string& name) {
    if (renameat(from.fd(), name.c_str(), to.fd(), name.c_str()) == 0) {
        return {};
    }
    // Only EXDEV, two different file systems, leads to a copy; for other errors the file stays
    // where it is and the reason goes back.
    if (errno != EXDEV) {
        return std::strerror(errno);
    }
    std::string reason = CopyFileBetween(from, name, to, name);
    // When only the removal fails, the file exists on both sides and the move still counts as
    // failed.
    if (reason.empty() && unlinkat(from.fd(), name.c_str(), 0) != 0) {
        reason = std::strerror(errno);
    }
    return reason;
}

// Renames the file in place with the tag and moves it across. False when the move across failed,
// which ends the helper; a file that could not be renamed is reported and passed over.
bool MoveOneTagged(const DirHandle& source, const std::string& sourcePath,
                   const DirHandle::Entry& entry, const DirHandle& target, const std::string& to,
                   const std::string& tag, FileOpResult& result) {
    if (entry.kind != DirHandle::Kind::File) {
        result.Fail(sourcePath, entry.kind == DirHandle::Kind::Link
                                    ? "symbolic link, not moved"
                                    : "not a regular file, not moved");
        return true;
    }
    MakeWritable(source, entry.name, entry.kind);
    const std::string tagged = entry.name + tag;
    if (renameat(source.fd(), entry.name.c_str(), source.fd(), tagged.c_str()) != 0) {
        result.Fail(sourcePath, std::strerror(errno));
        return true;
    }
    // The tag is already on at this point, so a file whose move fails stays in the source folder
    // under its tagged name.
    const std::string reason = MoveAcross(source, target, tagged);
    if (!reason.empty()) {
        result.Fail(to + "/" + tagged, reason);
        return false;
    }
    return true;
}

std::string Tag(int row) {
    return std::string("@").append(std::to_string(row));
}

// A folder counts as Other here, so a listed path that names one is reported, while
// MoveFilesTagged passes over folders in silence.
DirHandle::Kind KindOf(mode_t mode) {
    if (S_ISLNK(mode)) {
        return DirHandle::Kind::Link;
    }
    return S_ISREG(mode) ? DirHandle::Kind::File : DirHandle::Kind::Other;
}

// The folder holding `path` (relative to `root`), reached part by part without following a
// link; `name` receives the file's own name.
DirHandle OpenParent(const std::string& root, const std::string& path, std::string& name) {
    DirHandle dir = DirHandle::Open(root);
    std::size_t start = 0;
    // For "a/b/c.bin" this opens "a", then "b" inside it, and leaves start at "c.bin". A part that
    // cannot be opened ends the loop with a handle that is not ok; name then holds the unread rest
    // of the path, so callers must check the handle first.
    for (std::size_t slash = path.find('/'); dir.ok() && slash != std::string::npos;
         start = slash + 1, slash = path.find('/', start)) {
        DirHandle child = dir.OpenChild(path.substr(start, slash - start));
        dir = std::move(child);
    }
    name = path.substr(start);
    return dir;
}

}  // namespace

FileOpResult MoveFilesTagged(const std::string& from, const std::string& to, int row) {
    FileOpResult result;
    const DirHandle source = DirHandle::Open(from);
    const DirHandle target = DirHandle::Open(to);
    if (!source.ok() || !target.ok()) {
        result.Fail(source.ok() ? to : from, source.ok() ? target.error() : source.error());
        return result;
    }
    std::string listError;
    const std::string tag = Tag(row);
    for (const DirHandle::Entry& entry : source.List(listError)) {
        if (entry.kind != DirHandle::Kind::Folder &&
            !MoveOneTagged(source, from + "/" + entry.name, entry, target, to, tag, result)) {
            return result;
        }
    }
    // Looked at after the loop, so the entries that were listed are moved even when the listing
    // reports an error.
    if (!listError.empty()) {
        result.Fail(from, listError);
    }
    return result;
}

// The folders of a path are not rebuilt in the target: "a/b.bin" with row 2 arrives as "b.bin@2".
FileOpResult MoveListedFilesTagged(const std::string& root, const std::vector<std::string>& paths,
                                   const std::string& to, int row) {
    FileOpResult result;
    const DirHandle target = DirHandle::Open(to);
    if (!target.ok()) {
        result.Fail(to, target.error());
        return result;
    }
    const std::string tag = Tag(row);
    for (const std::string& path : paths) {
        const std::string sourcePath = root + "/" + path;
        std::string name;
        const DirHandle source = OpenParent(root, path, name);
        if (!source.ok()) {
            result.Fail(sourcePath, source.error());
            continue;
        }
        struct stat info;
        if (fstatat(source.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            result.FailSystem(sourcePath, errno);
            continue;
        }
        const DirHandle::Entry entry{name, KindOf(info.st_mode)};
        if (!MoveOneTagged(source, sourcePath, entry, target, to, tag, result)) {
            return result;
        }
    }
    return result;
}

}  // namespace updatedeck
