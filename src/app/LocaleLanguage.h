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

// The language of this start: the stored one when it has a language file, else the one derived
// from the system locale, which is then stored. Returns the stored name.
std::string DefaultLanguageFromLocale(const std::string& appDir, std::string_view localeName);

}  // namespace updatedeck
