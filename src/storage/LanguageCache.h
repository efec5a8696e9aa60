#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/AtomicFile.h"
#include "app/ProfileFile.h"

namespace updatedeck {

// A language cache file (LanguageCacheFile in StorageLayout.h): per software id, a section
// named by the id that maps each version text to its version detail id, and the id itself to
// the offered version list ("V11.20,V11.10,", newest first).

struct CachedVersion {
    std::string versionNo;
    int versionDetailId = 0;
};

// The entries of one software's history: each version to its detail id, then the id to the list.
std::vector<ProfileEntry> VersionHistoryEntries(int softId,
                                                const std::vector<CachedVersion>& versions,
                                                std::string_view versionList);

// Writes one software's history as one replacement of the file; other sections and keys stay.
// Refused, writing nothing, when a version text would change the file's layout.
FileResult WriteVersionHistory(const std::string& cacheFile, int softId,
                               const std::vector<CachedVersion>& versions,
                               std::string_view versionList);

// The detail id of a version as decimal text; empty when unknown.
std::string ReadCachedDetailId(const std::string& cacheFile, std::string_view softId,
                               std::string_view versionNo);
// The version list; empty when unknown.
std::string ReadCachedVersionList(const std::string& cacheFile, std::string_view softId);

}  // namespace updatedeck
