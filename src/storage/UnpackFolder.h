#pragma once

#include <string_view>
#include <utility>

#include "DirHandle.h"
#include "FolderCursor.h"

namespace updatedeck {

// The fresh folder a package is unpacked into, written only through open folder handles (see
// FolderCursor). Paths are relative, in SafeRelativePath's form.
class UnpackFolder {
  public:
    explicit UnpackFolder(DirHandle root) : root_(std::move(root)), cursor_(root_) {}

    // Makes the folder `path` with every folder above it where missing; false with errno telling
    // why.
    bool MakeFolder(std::string_view path) { return cursor_.Reach(path, true) != nullptr; }
    // A new file at `path` for writing, its folders made where missing; a file an earlier member
    // of the same name wrote is replaced. -1 with errno telling why.
    int CreateFile(std::string_view path);

  private:
    DirHandle root_;
    FolderCursor cursor_;
};

}  // namespace updatedeck
