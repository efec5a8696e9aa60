#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace updatedeck::fuzz {

// A folder of this process's own for the files a target writes, made on first use. The targets
// run for minutes; the folder is left behind under the system's temporary folder.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ud-fuzz-XXXXXX").string();
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    return folder;
}

}  // namespace updatedeck::fuzz
