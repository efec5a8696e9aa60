#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "IniDocument.h"

namespace updatedeck {

// Every visible text is read by section and key from the current language file, cut to this
// many characters; a missing file, section or key gives the empty text.
inline constexpr std::size_t kTextMaxChars = 259;

std::string LoadText(const std::string& file, std::string_view section, std::string_view key);

// <appDir>/Langs/<name>.ini
std::string LanguageFile(const std::string& appDir, std::string_view languageName);

// <appDir>/SysConfig.ini, which holds the chosen language name.
std::string SysConfigFile(const std::string& appDir);
std::string ReadStoredLanguage(const std::string& appDir, std::string_view fallback,
                               std::size_t maxChars = kTextMaxChars);
bool WriteStoredLanguage(const std::string& appDir, std::string_view languageName);

// The texts of one language file, parsed once per process and shared; for windows that load many
// keys at a time.
class LanguageTexts {
  public:
    LanguageTexts() = default;
    explicit LanguageTexts(const std::string& file);
    std::string Get(std::string_view section, std::string_view key) const;

  private:
    std::shared_ptr<const IniDocument> document_;  // null when the file cannot be read
};

}  // namespace updatedeck
