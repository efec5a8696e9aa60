#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DirHandle.h"

namespace updatedeck {

// Reaches folders below an open root, entering each folder on the way only when it is a folder
// (a link is never followed), and keeps the folders of the last path reached open: the files of
// one folder, which a zip stores together and a sorted list keeps together, and those of its
// neighbours, cost no lookups of the path they share. Paths are relative, in SafeRelativePath's
// form ("a/b/c").
class FolderCursor {
  public:
    explicit FolderCursor(const DirHandle& root);
    FolderCursor(const FolderCursor&) = delete;
    FolderCursor& operator=(const FolderCursor&) = delete;

    // The folder `path` ("" for the root), for reaching its entries (it cannot be listed); with
    // `make`, the folders missing on the way are made. nullptr, with errno telling why, when it
    // cannot be reached. The pointer holds until the next call.
    const DirHandle* Reach(std::string_view path, bool make);

  private:
    const DirHandle& root_;
    // The open folders of the last path, from the top, at most kKeptDepth of them (a tree
    // thousands of folders deep must not use up the descriptors); below that only the last one.
    std::vector<std::string> names_;
    std::vector<DirHandle> chain_;
    DirHandle deepest_;
    std::string lastPath_;
    const DirHandle* last_ = nullptr;
};

// The folder part of a relative path ("" for a name at the top) and its last part.
std::string_view FolderPart(std::string_view path);
std::string_view NamePart(std::string_view path);

}  // namespace updatedeck
