#pragma once

#include <string>
#include <vector>

#include "app/ProfileFile.h"

namespace updatedeck {

// The language cache writes of one operation, gathered in the order the one-by-one run makes
// them and written as one replacement per file. Each replacement is flushed to the disk, which
// costs milliseconds; one per history made the writes, not the service, the slow part of a
// load. Flush under the catalogue lock.
class CacheWrites {
  public:
    // One history, or one catalogue entry: entries that the one-by-one run writes together.
    void Add(const std::string& cacheFile, std::vector<ProfileEntry> entries);
    // Writes what was gathered and forgets it. When a file refuses the whole set (a text that
    // would change its layout), the rest is written without the refused entries.
    void Flush();
    bool empty() const { return groups_.empty(); }

  private:
    struct Group {
        std::string file;
        std::vector<ProfileEntry> entries;
    };
    std::vector<Group> groups_;
};

}  // namespace updatedeck
