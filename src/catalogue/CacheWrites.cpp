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
                all.insert(all.end(), group.entries.begin(), group.entries.end());
            }
        }
        if (WriteProfileStrings(file, all).ok) {
            continue;
        }
        // Refused as a whole: the entries the file takes go in without the ones it refuses.
        // A version text it cannot hold costs that version's id, never its software's others.
        std::erase_if(all, [](const ProfileEntry& entry) {
            std::string bytes;
            return !ProfileWithEntries("cache", nullptr, {entry}, bytes).ok;
        });
        if (!all.empty()) {
            WriteProfileStrings(file, all);
        }
    }
    groups_.clear();
}

}  // namespace updatedeck
