#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace updatedeck {

// An open folder through which the file helpers reach its entries by name, relative to the
// open descriptor: a folder is entered only when it is a folder itself at the moment it is
// opened, so a symbolic link (or an entry swapped for one) never leads a helper out of the tree
// it was given.
class DirHandle {
  public:
    enum class Kind { File, Folder, Link, Other };
    struct Entry {
        std::string name;
        Kind kind;
    };

    // Opens the folder a caller names. A symbolic link at this level is followed, since the
    // caller chose the path, unless `followLink` is false.
    static DirHandle Open(const std::string& path, bool followLink = true);
    // Opens a subfolder; fails on a symbolic link.
    DirHandle OpenChild(std::string_view name) const;
    // Opens a subfolder only to reach the entries below it (to open, make, rename or remove
    // them): such a handle cannot be listed, but costs a file system in user space, as a card
    // mounted through FUSE is, no open and close of the folder of its own. Fails on a symbolic
    // link.
    DirHandle WalkChild(std::string_view name) const;

    // A handle on nothing (!ok()), for a folder that is not there.
    DirHandle() = default;
    DirHandle(DirHandle&& other) noexcept;
    DirHandle& operator=(DirHandle&& other) noexcept;
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    ~DirHandle();

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The system's reason when !ok().
    const std::string& error() const { return error_; }
    // The entries, without "." and "..", sorted by name so that every run meets them in the same
    // order. `error` receives the reason when the folder cannot be listed.
    std::vector<Entry> List(std::string& error) const;

  private:
    DirHandle(int fd, std::string error) : fd_(fd), error_(std::move(error)) {}
    DirHandle OpenChildWith(std::string_view name, int accessFlags) const;

    int fd_ = -1;
    std::string error_;
};

// Copies `name` of `fromDir` to `toName` in `toDir`, replacing what is there: the bytes go to a
// temporary file that is flushed to the medium and then renamed over the target, so a medium
// pulled out half-way keeps the old file or the new one. The source must be a regular file
// (a symbolic link is refused). Returns the system's reason, or empty on success.
std::string CopyFileBetween(const DirHandle& fromDir, std::string_view name, const DirHandle& toDir,
                            std::string_view toName);

// Copies `name` of `fromDir` to a new temporary file in `toDir` whose name goes to `temp`;
// with `flush` the file is flushed to the medium. The source must be a regular file. Returns
// the system's reason (and leaves no temporary file, with errno telling the reason), or empty
// on success.
std::string CopyToTemporary(const DirHandle& fromDir, std::string_view name, const DirHandle& toDir,
                            std::string& temp, bool flush);

// Whether `name` is one CopyToTemporary gives its temporary files.
bool IsTemporaryCopyName(std::string_view name);

// Deletes the temporary files of copies a killed or crashed process left in `dir`.
void RemoveTemporaryCopies(const DirHandle& dir);

// Adds the owner's write permission (folders: read, write and search), the closest thing to
// clearing a read-only attribute. Never follows a symbolic link.
void MakeWritable(const DirHandle& dir, std::string_view name, DirHandle::Kind kind);

}  // namespace updatedeck
