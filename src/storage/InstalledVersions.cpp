/*
 * Stores and looks up one version text per software name in a single section of the version file.
 * Writing takes the catalogue name and translates it to the shown name, whereas reading expects
 * the shown name already.
 */
#include "InstalledVersions.h"

#include "StorageLayout.h"
#include "app/ProfileFile.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

constexpr const char* kSection = "SoftVersion";
constexpr std::size_t kVersionMaxChars = 1023;

}  // namespace

// The result is the key in the file, so changing a mapping hides versions recorded under the old
// name.
std::string ShownSoftwareName(std::string_view catalogueName) {
    if (catalogueName == "TOYOTA") {
        return "TOYOTA/LEXUS";
    }
    if (catalogueName == "USA FORD") {
        return "FORD";
    }
    return std::string(catalogueName);
}

// Looking up "USA FORD" would miss a version written for it, because that is stored under "FORD".
std::string ReadInstalledVersion(const std::string& appDir, std::string_view shownName) {
    if (appDir.empty() || TrimBlanks(shownName).empty()) {
        return {};
    }
    return ReadProfileString(VersionFile(appDir), kSection, shownName, "", kVersionMaxChars);
}

FileResult WriteInstalledVersion(const std::string& appDir, std::string_view catalogueName,
                                 std::string_view version) {
    // Tested before translation, which is enough: no name that has text is translated to an empty
    // one.
    if (TrimBlanks(catalogueName).empty()) {
        return {false, VersionFile(appDir) + ": no software name to record the version under"};
    }
    return WriteProfileString(VersionFile(appDir), kSection, ShownSoftwareName(catalogueName),
                              version);
}

}  // namespace updatedeck
