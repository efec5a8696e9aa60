/*
 * Caches the versions of each software in a profile file, with the software id as the section
 * name. The ids of the single versions and the list of all versions share that section, and both
 * readers go through one helper that screens blank names.
 */
#include "LanguageCache.h"

#include "app/ProfileFile.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

constexpr std::size_t kValueMaxChars = 1023;

std::string ReadValue(const std::string& cacheFile, std::string_view section,
                      std::string_view key) {
    // A blank section or key is answered here, without asking the profile reader.
    if (TrimBlanks(section).empty() || TrimBlanks(key).empty()) {
        return {};
    }
    return ReadProfileString(cacheFile, section, key, "", kValueMaxChars);
}

}  // namespace

std::vector<ProfileEntry> VersionHistoryEntries(int softId,
                                                const std::vector<CachedVersion>& versions,
                                                std::string_view versionList) {
    const std::string section = std::to_string(softId);
    std::vector<ProfileEntry> entries;
    for (const CachedVersion& version : versions) {
        entries.push_back({section, version.versionNo, std::to_string(version.versionDetailId)});
    }
    // The id doubles as the key of the list: for id 12, section "12" holds one key per version
    // number and the key "12" with the list. ReadCachedVersionList depends on this, and the entry
    // is added even when there are no versions.
    entries.push_back({section, section, std::string(versionList)});
    return entries;
}

FileResult WriteVersionHistory(const std::string& cacheFile, int softId,
                               const std::vector<CachedVersion>& versions,
                               std::string_view versionList) {
    return WriteProfileStrings(cacheFile, VersionHistoryEntries(softId, versions, versionList));
}

std::string ReadCachedDetailId(const std::string& cacheFile, std::string_view softId,
                               std::string_view versionNo) {
    return ReadValue(cacheFile, softId, versionNo);
}

std::string ReadCachedVersionList(const std::string& cacheFile, std::string_view softId) {
    return ReadValue(cacheFile, softId, softId);
}

}  // namespace updatedeck
