/*
 * Merges the gathered groups of a file into one WriteProfileStrings call, taking files in the
 * order of their first Add, and falls back to one call per group when the merged write is refused.
 */
#include "CacheWrites.h"

#include <algorithm>

namespace updatedeck {

void CacheWrites::Add(const std::string& cacheFile, std::vector<ProfileEntry> entries) {
    groups_.push_back({cacheFile, std::move(entries)});
}

void CacheWrites::Flush() {
    std::vector<std::string> files;
    for (const Group& group : groups_) {
        if (std::ranges::find(files, group.file) == files.end()) {
            files.push_back(group.file);
        }
    }
    for (const std::string& file : files) {
        std::vector<ProfileEntry> all;
        for (const Group& group : groups_) {
            if (group.file == file) {
                // Groups join in the order of Add: a1 for A, b1 for B and a2 for A become one
                // write of a1 and a2 to A, then b1 to B.
                all.insert(all.end(), group.entries.begin(), group.entries.end());
            }
        }
        if (WriteProfileStrings(file, all).ok) {
            continue;
        }
        for (const Group& group : groups_) {
            if (group.file == file) {
                WriteProfileStrings(file, group.entries);
            }
        }
    }
    groups_.clear();
}

}  // namespace updatedeck
