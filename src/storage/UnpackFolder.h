#pragma once

#include <string>
#include <string_view>

#include "DirHandle.h"

namespace updatedeck {

// The fresh folder a package is unpacked into, reached only through open folder handles: a
// folder on the way is entered only when it is a folder (a link is never followed), and the
// folder of the last member stays open, so the members a zip stores together cost no lookups of
// the path above them. Paths are relative, in SafeRelativePath's form.
class UnpackFolder {
  public:
    explicit UnpackFolder(DirHandle root) : root_(std::move(root)) {}

    // The folder `path` ("" for the root), made with every folder above it where missing;
    // nullptr with errno telling why when it cannot be made or entered.
    const DirHandle* Folder(std::string_view path);
    // A new file at `path` for writing, its folders made where missing; a file an earlier member
    // of the same name wrote is replaced. -1 with errno telling why.
    int CreateFile(std::string_view path);

  private:
    DirHandle root_;
    std::string currentPath_;
    DirHandle current_;
};

}  // namespace updatedeck
