#include "Texts.h"

#include "ProfileFile.h"
#include "Utf8.h"

namespace updatedeck {

std::string LoadText(const std::string& file, std::string_view section, std::string_view key) {
    return ReadProfileString(file, section, key, "", kTextMaxChars);
}

std::string LanguageFile(const std::string& appDir, std::string_view languageName) {
    return appDir + "/Langs/" + std::string(languageName) + ".ini";
}

std::string SysConfigFile(const std::string& appDir) {
    return appDir + "/SysConfig.ini";
}

std::string ReadStoredLanguage(const std::string& appDir, std::string_view fallback,
                               std::size_t maxChars) {
    return ReadProfileString(SysConfigFile(appDir), "Language", "AppLanguageName", fallback,
                             maxChars);
}

bool WriteStoredLanguage(const std::string& appDir, std::string_view languageName) {
    return WriteProfileString(SysConfigFile(appDir), "Language", "AppLanguageName", languageName)
        .ok;
}

LanguageTexts::LanguageTexts(const std::string& file) {
    LoadProfile(file, document_);
}

std::string LanguageTexts::Get(std::string_view section, std::string_view key) const {
    const auto value = document_.Get(section, key);
    return value ? Utf8Truncate(*value, kTextMaxChars) : std::string();
}

}  // namespace updatedeck
