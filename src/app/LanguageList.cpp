#include "LanguageList.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "ProfileFile.h"
#include "ProgramFiles.h"
#include "Texts.h"
#include "Utf8.h"

namespace updatedeck {
namespace {

constexpr std::size_t kDisplayNameMaxChars = 99;
bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The name must be longer than the extension, so a file called just ".ini" is left out.
bool HasIniExtension(std::string_view name) {
    return name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), ".ini");
}

bool ListingOrder(const std::string& a, const std::string& b) {
    // Folding to upper case puts '_' after the letters: "enz.ini" comes before "en_x.ini". The
    // unsigned bytes make non-ASCII names sort after ASCII ones.
    const auto fold = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
            return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
        });
}

std::vector<std::string> IniFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        // A folder that cannot be opened gives an empty list, not an error.
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (HasIniExtension(name) && IsRegularFile(folder + "/" + name)) {
            names.push_back(name);
        }
    }
    closedir(dir);
    // readdir promises no order, so the names are sorted here.
    std::sort(names.begin(), names.end(), ListingOrder);
    return names;
}

}  // namespace

std::vector<std::string> BuildLanguageList(const std::string& appDir) {
    const std::string folder = LanguagesFolder(appDir);
    std::vector<std::string> entries;
    for (const std::string& name : IniFilesIn(folder)) {
        std::string display =
            ReadProfileString(folder + "/" + name, "Setting", "Language", "", kDisplayNameMaxChars);
        if (!display.empty()) {
            entries.push_back(std::move(display));
        }
    }
    return entries;
}

std::optional<std::size_t> FindLanguageEntry(const std::vector<std::string>& entries,
                                             std::string_view storedName) {
    if (storedName.empty()) {
        return std::nullopt;
    }
    // A stored "Port" must not pick "Portuguese" listed before an entry named "Port" itself.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (EqualsNoCase(entries[i], storedName)) {
            return i;
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (StartsWithNoCase(entries[i], storedName)) {
            return i;
        }
    }
    return std::nullopt;
}

int LanguageIdFor(const std::string& appDir, std::string_view languageName) {
    return static_cast<int>(
        ReadProfileInt(LanguageIdsFile(appDir), languageName, "Id", kEnglishLanId));
}

}  // namespace updatedeck
