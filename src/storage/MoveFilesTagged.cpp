#include <stdio.h>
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
    if (errno != EXDEV) {
        return std::strerror(errno);
    }
    std::string reason = CopyFileBetween(from, name, to, name);
    if (reason.empty() && unlinkat(from.fd(), name.c_str(), 0) != 0) {
        reason = std::strerror(errno);
    }
    return reason;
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
    const std::string tag = std::string("@").append(std::to_string(row));
    for (const DirHandle::Entry& entry : source.List(listError)) {
        if (entry.kind == DirHandle::Kind::Folder) {
            continue;
        }
        const std::string sourcePath = from + "/" + entry.name;
        if (entry.kind != DirHandle::Kind::File) {
            result.Fail(sourcePath, entry.kind == DirHandle::Kind::Link
                                        ? "symbolic link, not moved"
                                        : "not a regular file, not moved");
            continue;
        }
        MakeWritable(source, entry.name, entry.kind);
        const std::string tagged = entry.name + tag;
        if (renameat(source.fd(), entry.name.c_str(), source.fd(), tagged.c_str()) != 0) {
            result.Fail(sourcePath, std::strerror(errno));
            continue;
        }
        const std::string reason = MoveAcross(source, target, tagged);
        if (!reason.empty()) {
            result.Fail(to + "/" + tagged, reason);
            return result;
        }
    }
    if (!listError.empty()) {
        result.Fail(from, listError);
    }
    return result;
}

}  // namespace updatedeck
