/*
 * Copies a tree level by level through open folder handles. CopyTree opens the two roots,
 * CopyFolder handles the entries of one level, and CopySubfolder opens the next pair and calls
 * CopyFolder again. Files are staged as the listing is walked and committed at its end, so a
 * subfolder's files are in place before those of its parent. A failure is added to the shared
 * result and the walk goes on with the next entry.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "DirHandle.h"
#include "FileHelpers.h"
#include "FolderCopyBatch.h"

namespace updatedeck {
namespace {

void CopyFolder(const DirHandle& from, const DirHandle& to, const std::string& fromPath,
                const std::string& toPath, FileOpResult& result);

void CopySubfolder(const DirHandle& from, const DirHandle& to, const std::string& name,
                   const std::string& source, const std::string& target, FileOpResult& result) {
    // The source is opened before the target is made, so a subfolder that cannot be read leaves no
    // empty folder behind.
    const DirHandle fromChild = from.OpenChild(name);
    if (!fromChild.ok()) {
        result.Fail(source, fromChild.error());
        return;
    }
    // EEXIST lets a copy merge into a folder already there; a file or link of that name passes
    // here too, but is refused by OpenChild below.
    if (mkdirat(to.fd(), name.c_str(), 0777) != 0 && errno != EEXIST) {
        result.FailSystem(target, errno);
        return;
    }
    const DirHandle toChild = to.OpenChild(name);
    if (!toChild.ok()) {
        result.Fail(target, toChild.error());
        return;
    }
    CopyFolder(fromChild, toChild, source, target, result);
}

void CopyFolder(const DirHandle& from, const DirHandle& to, const std::string& fromPath,
                const std::string& toPath, FileOpResult& result) {
    // A copy into this folder that was killed half-way left its temporary files behind.
    RemoveTemporaryCopies(to);
    std::string listError;
    // The clean-up above goes by name and kind alone and cannot tell a live temporary file from an
    // abandoned one, so it has to run before anything is staged.
    FolderCopyBatch files(to, toPath);
    for (const DirHandle::Entry& entry : from.List(listError)) {
        const std::string source = fromPath + "/" + entry.name;
        const std::string target = toPath + "/" + entry.name;
        if (entry.kind == DirHandle::Kind::Folder) {
            CopySubfolder(from, to, entry.name, source, target, result);
        } else if (entry.kind == DirHandle::Kind::File) {
            files.Stage(from, entry.name, result);
        } else {
            result.Fail(source, entry.kind == DirHandle::Kind::Link
                                    ? "symbolic link, not copied"
                                    : "not a regular file, not copied");
        }
    }
    files.Commit(result);
    if (!listError.empty()) {
        result.Fail(fromPath, listError);
    }
}

}  // namespace

FileOpResult CopyTree(const std::string& from, const std::string& to) {
    FileOpResult result;
    const DirHandle source = DirHandle::Open(from);
    if (!source.ok()) {
        result.Fail(from, source.error());
        return result;
    }
    // mkdir makes one level only, so the parent of `to` must exist.
    if (mkdir(to.c_str(), 0777) != 0 && errno != EEXIST) {
        result.FailSystem(to, errno);
        return result;
    }
    const DirHandle target = DirHandle::Open(to);
    if (!target.ok()) {
        result.Fail(to, target.error());
        return result;
    }
    CopyFolder(source, target, from, to, result);
    return result;
}

}  // namespace updatedeck
