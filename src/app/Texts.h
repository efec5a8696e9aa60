#pragma once

#include <cstddef>
#include <initializer_list>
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

// The one rule for a text's placeholders: "{N}" becomes the N-th argument. A text of an older
// language file that has no "{1}" still names its first argument, after the sentence (": "),
// so that the offending word or the reason is never lost.
std::string FillPlaceholders(std::string text, std::initializer_list<std::string_view> args);

// The texts of one language file, parsed once per process and shared; for windows that load many
// keys at a time.
class LanguageTexts {
  public:
    LanguageTexts() = default;
    explicit LanguageTexts(const std::string& file);
    std::string Get(std::string_view section, std::string_view key) const;
    // The text with its "{1}", "{2}"... filled in order; see FillPlaceholders.
    std::string Format(std::string_view section, std::string_view key,
                       std::initializer_list<std::string_view> args) const;

  private:
    std::shared_ptr<const IniDocument> document_;  // null when the file cannot be read
};

}  // namespace updatedeck
