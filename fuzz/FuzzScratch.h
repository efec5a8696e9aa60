#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace updatedeck::fuzz {

// A folder of this process's own for the files a target writes, made on first use and removed
// when the process ends normally. Its name is never destroyed, so the removal can still read it.
inline const std::string& ScratchFolder() {
    static const std::string* const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ud-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();  // nowhere safe to write
        }
        const auto* kept = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return kept;
    }();
    return *folder;
}

}  // namespace updatedeck::fuzz
