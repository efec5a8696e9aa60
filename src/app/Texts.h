#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "IniDocument.h"
#include "ProgramFiles.h"

namespace updatedeck {

// Every visible text is read by section and key from the current language file, cut to this
// many characters; a missing file, section or key gives the empty text.
inline constexpr std::size_t kTextMaxChars = 259;

std::string LoadText(const std::string& file, std::string_view section, std::string_view key);

// The raw stored name, as the file holds it; which language a start uses is ResolveLanguage's
// answer (LanguageChoice.h), which also weighs the locale and the language files there are.
std::string ReadStoredLanguage(const std::string& appDir, std::string_view fallback,
                               std::size_t maxChars = kTextMaxChars);

// Who put the stored name there. Only a language picked by hand outlives a change of locale;
// the one the program stores from the locale is there for readers of the name alone.
enum class LanguageOrigin { Locale, PickedByHand };
// An empty name is no pick: it clears the mark too.
bool WriteStoredLanguage(const std::string& appDir, std::string_view languageName,
                         LanguageOrigin origin = LanguageOrigin::PickedByHand);
bool LanguagePickedByHand(const std::string& appDir);

// The one rule for a text's placeholders: "{N}" becomes the N-th argument. A text of an older
// language file without the place of an argument still names it, after the sentence (": ",
// several joined by ", "), so that the offending word or the reason is never lost; a missing
// text is then the arguments alone. An empty argument without its place adds nothing.
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> args);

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
