#include "LocaleLanguage.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "LanguageChoice.h"
#include "Texts.h"
#include "Utf8.h"

namespace updatedeck {
namespace {

// Names are written with '_', as NormaliseLocaleName leaves them; an entry with '-' would never
// match.
struct LocaleEntry {
    std::string_view name;  // language, or language_TERRITORY
    unsigned id;
};

// A language on its own stands for its first territory here.
constexpr std::array kLocales = {
    LocaleEntry{"es", 0x0C0A},    LocaleEntry{"es_ES", 0x0C0A},  LocaleEntry{"es_MX", 0x080A},
    LocaleEntry{"es_GT", 0x100A}, LocaleEntry{"es_CR", 0x140A},  LocaleEntry{"es_PA", 0x180A},
    LocaleEntry{"es_DO", 0x1C0A}, LocaleEntry{"es_VE", 0x200A},  LocaleEntry{"es_CO", 0x240A},
    LocaleEntry{"es_PE", 0x280A}, LocaleEntry{"es_AR", 0x2C0A},  LocaleEntry{"es_EC", 0x300A},
    LocaleEntry{"es_CL", 0x340A}, LocaleEntry{"es_UY", 0x380A},  LocaleEntry{"es_PY", 0x3C0A},
    LocaleEntry{"es_BO", 0x400A}, LocaleEntry{"es_SV", 0x440A},  LocaleEntry{"es_HN", 0x480A},
    LocaleEntry{"es_NI", 0x4C0A}, LocaleEntry{"es_PR", 0x500A},  LocaleEntry{"es_US", 0x540A},
    LocaleEntry{"es_CU", 0x5C0A}, LocaleEntry{"es_419", 0x580A}, LocaleEntry{"de", 0x0407},
    LocaleEntry{"de_DE", 0x0407}, LocaleEntry{"de_CH", 0x0807},  LocaleEntry{"de_AT", 0x0C07},
    LocaleEntry{"de_LU", 0x1007}, LocaleEntry{"de_LI", 0x1407},  LocaleEntry{"fr", 0x040C},
    LocaleEntry{"fr_FR", 0x040C}, LocaleEntry{"fr_BE", 0x080C},  LocaleEntry{"fr_CA", 0x0C0C},
    LocaleEntry{"fr_CH", 0x100C}, LocaleEntry{"fr_LU", 0x140C},  LocaleEntry{"fr_MC", 0x180C},
    LocaleEntry{"fr_RE", 0x200C}, LocaleEntry{"fr_CD", 0x240C},  LocaleEntry{"fr_SN", 0x280C},
    LocaleEntry{"fr_CM", 0x2C0C}, LocaleEntry{"fr_CI", 0x300C},  LocaleEntry{"fr_ML", 0x340C},
    LocaleEntry{"fr_MA", 0x380C}, LocaleEntry{"fr_HT", 0x3C0C},  LocaleEntry{"ru", 0x0419},
    LocaleEntry{"ru_RU", 0x0419}, LocaleEntry{"ru_MD", 0x0819},  LocaleEntry{"en", 0x0409},
    LocaleEntry{"en_US", 0x0409}, LocaleEntry{"en_GB", 0x0809},  LocaleEntry{"en_AU", 0x0C09},
    LocaleEntry{"en_CA", 0x1009}, LocaleEntry{"en_NZ", 0x1409},  LocaleEntry{"en_IE", 0x1809},
    LocaleEntry{"en_ZA", 0x1C09}, LocaleEntry{"en_IN", 0x4009},  LocaleEntry{"en_SG", 0x4809},
    LocaleEntry{"zh", 0x0804},    LocaleEntry{"zh_CN", 0x0804},  LocaleEntry{"zh_TW", 0x0404},
    LocaleEntry{"zh_HK", 0x0C04}, LocaleEntry{"zh_SG", 0x1004},  LocaleEntry{"zh_MO", 0x1404},
    LocaleEntry{"it", 0x0410},    LocaleEntry{"it_IT", 0x0410},  LocaleEntry{"it_CH", 0x0810},
    LocaleEntry{"pt", 0x0816},    LocaleEntry{"pt_PT", 0x0816},  LocaleEntry{"pt_BR", 0x0416},
    LocaleEntry{"nl", 0x0413},    LocaleEntry{"nl_NL", 0x0413},  LocaleEntry{"nl_BE", 0x0813},
    LocaleEntry{"ja", 0x0411},    LocaleEntry{"ja_JP", 0x0411},  LocaleEntry{"ko", 0x0412},
    LocaleEntry{"ko_KR", 0x0412}, LocaleEntry{"pl", 0x0415},     LocaleEntry{"pl_PL", 0x0415},
    LocaleEntry{"tr", 0x041F},    LocaleEntry{"tr_TR", 0x041F},  LocaleEntry{"uk", 0x0422},
    LocaleEntry{"uk_UA", 0x0422}, LocaleEntry{"cs", 0x0405},     LocaleEntry{"cs_CZ", 0x0405},
    LocaleEntry{"ar", 0x0401},    LocaleEntry{"ar_SA", 0x0401},
};

// The array is sized for the longest list, the 22 Spanish ids. Shorter lists are filled up with
// zeros, which Contains has to leave out.
struct LanguageRange {
    std::string_view language;
    std::array<unsigned, 22> ids;
};

constexpr LanguageRange kSpanish{
    "Spanish",
    {0x040A, 0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A, 0x2C0A,
     0x300A, 0x340A, 0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A, 0x540A, 0xE40A}};
// An id missing from its range falls back to English: kLocales gives de_LI the id 0x1407, which is
// not listed here.
constexpr LanguageRange kGerman{"German", {0x0407, 0x0807, 0x0C07, 0x1007}};
constexpr LanguageRange kFrench{"French", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C}};
constexpr LanguageRange kRussian{"Russian", {0x0419, 0x0819}};
// Every language the program ships a file for starts from its locale, not only the first four.
constexpr LanguageRange kChinese{"Chinese", {0x0804, 0x1004}};
constexpr LanguageRange kItalian{"Italian", {0x0410, 0x0810}};
constexpr LanguageRange kPortuguese{"Portuguese", {0x0816, 0x0416}};

// "de_LI.UTF-8@euro" and "de-LI" both become "de_LI".
std::string NormaliseLocaleName(std::string_view name) {
    // With neither '.' nor '@' the search gives npos, and substr keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    std::string out(name);
    std::replace(out.begin(), out.end(), '-', '_');
    return out;
}

// The result points into the constant table, so it stays valid and must not be freed. It is null
// for an unknown name.
const LocaleEntry* FindLocale(std::string_view name) {
    for (const LocaleEntry& entry : kLocales) {
        if (EqualsNoCase(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

bool Contains(const LanguageRange& range, unsigned id) {
    // Zero is the filler of the shorter lists; without the first test, id 0 would match German,
    // the first range with filler.
    return id != 0 && std::find(range.ids.begin(), range.ids.end(), id) != range.ids.end();
}

}  // namespace

// "de_AT.UTF-8" is found whole and gives 0x0C07. "de_XX" is not, but "de" is, so it gives
// kLocaleCustomUnspecified, an id no range holds, and LanguageForLocaleId then answers English.
// "C" has no known language and gives kLocaleEnglishUS.
unsigned LocaleIdFromName(std::string_view localeName) {
    const std::string name = NormaliseLocaleName(localeName);
    if (const LocaleEntry* entry = FindLocale(name)) {
        return entry->id;
    }
    const std::string language = name.substr(0, name.find('_'));
    // When the name has no '_', language equals name and has already been looked up without
    // success.
    if (language != name && FindLocale(language)) {
        return kLocaleCustomUnspecified;
    }
    return kLocaleEnglishUS;
}

std::string SystemLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to an empty text counts as unset: with LC_ALL empty, LC_MESSAGES unset
        // and LANG "fr_FR.UTF-8", the result is "fr_FR.UTF-8".
        if (value && *value) {
            return value;
        }
    }
    // "C" is not in kLocales, so it leads to English.
    return "C";
}

std::string LanguageForLocaleId(unsigned localeId) {
    // No id is listed in two ranges, so their order does not change the result.
    for (const LanguageRange* range :
         {&kSpanish, &kGerman, &kFrench, &kRussian, &kChinese, &kItalian, &kPortuguese}) {
        if (Contains(*range, localeId)) {
            return std::string(range->language);
        }
    }
    return "English";
}

std::string DefaultLanguageFromLocale(const std::string& appDir, std::string_view localeName) {
    const std::string language = ResolveLanguage(appDir, localeName);
    // The name is stored for readers of the name alone; a pick by hand is left as it is.
    if (!LanguagePickedByHand(appDir) && ReadStoredLanguage(appDir, "") != language) {
        WriteStoredLanguage(appDir, language, LanguageOrigin::Locale);
    }
    return language;
}

}  // namespace updatedeck
