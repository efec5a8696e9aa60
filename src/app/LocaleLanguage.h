#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// Locale ids are the numeric ids that language files and the stored language were chosen by.
inline constexpr unsigned kLocaleEnglishUS = 0x0409;
// The id of a locale that has a name but no number of its own.
inline constexpr unsigned kLocaleCustomUnspecified = 0x1000;

// "es_BO.UTF-8", "de-LI", "fr" ... to the locale id; a name without a known language gives
// en-US, a known language in an unknown territory gives the custom id.
unsigned LocaleIdFromName(std::string_view localeName);
// The locale that decides messages: LC_ALL, then LC_MESSAGES, then LANG.
std::string SystemLocaleName();
// The stored language name a locale id stands for.
std::string LanguageForLocaleId(unsigned localeId);

// The login window's opening: the language of this start (ResolveLanguage), stored as the name
// unless the user picked one by hand. Returns that language.
std::string DefaultLanguageFromLocale(const std::string& appDir, std::string_view localeName);

}  // namespace updatedeck
