/*
 * Walks one folder's listing and unlinks the matching entries, noting each failure and going on
 * with the rest.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DirHandle.h"
#include "FileHelpers.h"
#include "Wildcard.h"

namespace updatedeck {

FileOpResult DeleteMatchingFiles(const std::string& folder, std::string_view pattern,
                                 const std::function<bool(const std::string&)>& keep) {
    FileOpResult result;
    const DirHandle dir = DirHandle::Open(folder);
    if (!dir.ok()) {
        result.Fail(folder, dir.error());
        return result;
    }
    std::string listError;
    for (const DirHandle::Entry& entry : dir.List(listError)) {
        // `keep` is asked only about names that match the pattern; an empty function keeps
        // nothing.
        if (entry.kind == DirHandle::Kind::Folder || !WildcardMatch(entry.name, pattern) ||
            (keep && keep(entry.name))) {
            continue;
        }
        MakeWritable(dir, entry.name, entry.kind);
        // unlinkat removes the entry itself, so a link goes and its target stays.
        if (unlinkat(dir.fd(), entry.name.c_str(), 0) != 0) {
            result.Fail(folder + "/" + entry.name, std::strerror(errno));
        }
    }
    if (!listError.empty()) {
        result.Fail(folder, listError);
    }
    return result;
}

}  // namespace updatedeck
