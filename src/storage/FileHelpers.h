#pragma once

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace updatedeck {

// A full medium (or a used-up quota): trying again cannot help until room is made.
inline bool IsNoSpaceError(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// The medium went away or stopped taking writes: a card pulled from its reader, a reader that
// lost its card, a file system turned read-only after an error. Trying again cannot help until
// the card is put back.
inline bool IsMediumGoneError(int error) {
    return error == ENOENT || error == EIO || error == ENODEV || error == ENXIO || error == EROFS;
}

// The folder helpers of the download. None of them follows a symbolic link found inside the
// folder it was given; a link is deleted as a link, or refused where following it would read or
// write outside the tree. Every entry a helper could not handle is reported, not skipped
// silently.
struct FileOpResult {
    std::vector<std::string> failures;  // "path: reason", in the order met
    bool noSpace = false;               // a failure was the medium running full
    bool mediumGone = false;            // a failure was the medium going away (IsMediumGoneError)
    bool ok() const { return failures.empty(); }
    void Fail(const std::string& path, const std::string& reason) {
        failures.push_back(path + ": " + reason);
    }
    // A failure of a system call, by its error number.
    void FailSystem(const std::string& path, int error) {
        Fail(path, std::strerror(error));
        noSpace = noSpace || IsNoSpaceError(error);
        mediumGone = mediumGone || IsMediumGoneError(error);
    }
};

// Deletes every entry of `folder` that is not a folder and whose name matches the wildcard
// `pattern` (Wildcard.h), after making it writable; subfolders are not entered. Names `keep`
// accepts stay.
FileOpResult DeleteMatchingFiles(const std::string& folder, std::string_view pattern,
                                 const std::function<bool(const std::string&)>& keep = {});

// Copies every entry of `from` into `to` (created when missing): folders recursively, files
// replacing files of the same name, each file written completely or not at all. Symbolic links
// are not copied and are reported.
FileOpResult CopyTree(const std::string& from, const std::string& to);

// Deletes `folder` with everything in it, making entries writable first. An empty path does
// nothing (it would otherwise name the working folder); a path that is itself a symbolic link
// loses only the link.
FileOpResult DeleteTree(const std::string& folder);

// The folder reached from `folder` by descending into the first subfolder (by name) while there
// is one, with a "/" at its end; `folder` itself, with the "/", when it has none.
struct LeafFolder {
    std::string path;
    FileOpResult result;
};
LeafFolder FindLeafFolder(const std::string& folder);

// Moves every file of `from` into `to`, renamed by appending "@" and `row` (a.bin -> a.bin@3):
// first renamed in place, then moved across, replacing a file of that name. The first file that
// cannot be moved across ends the helper.
FileOpResult MoveFilesTagged(const std::string& from, const std::string& to, int row);

// The same for the listed files only, given by their paths relative to `root` (which may lie in
// different folders below it): each is renamed in its own folder and moved across under its
// tagged name. A listed file that is missing or not a regular file is reported; no link on the
// way is followed.
FileOpResult MoveListedFilesTagged(const std::string& root, const std::vector<std::string>& paths,
                                   const std::string& to, int row);

}  // namespace updatedeck
