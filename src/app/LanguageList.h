#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updatedeck {

// The catalogue's id of English: the language of every text that names none, and the one the
// public package and the default catalogue are served in.
inline constexpr int kEnglishLanId = 1001;

// Display names of the language files in <appDir>/Langs, in the folder's listing order (file
// names compared without regard to case); files without a display name are left out.
std::vector<std::string> BuildLanguageList(const std::string& appDir);

// The entry equal to the stored name, or else the first entry that begins with it, compared
// without regard to case.
std::optional<std::size_t> FindLanguageEntry(const std::vector<std::string>& entries,
                                             std::string_view storedName);

// The catalogue language id of a language name, from <appDir>/Language.ini; 1001 when missing.
int LanguageIdFor(const std::string& appDir, std::string_view languageName);

}  // namespace updatedeck
