#include "LanguageChoice.h"

#include <filesystem>

#include "LocaleLanguage.h"
#include "Texts.h"

namespace updatedeck {
namespace {

constexpr std::string_view kLastResort = "English";

bool HasLanguageFile(const std::string& appDir, const std::string& name) {
    std::error_code ignored;
    return !name.empty() && std::filesystem::is_regular_file(LanguageFile(appDir, name), ignored);
}

}  // namespace

std::string ResolveLanguage(const std::string& appDir) {
    return ResolveLanguage(appDir, SystemLocaleName());
}

std::string ResolveLanguage(const std::string& appDir, std::string_view localeName) {
    // A pick whose file has gone is not dropped from the file: it counts again once the file is
    // back.
    if (LanguagePickedByHand(appDir)) {
        const std::string picked = ReadStoredLanguage(appDir, "");
        if (HasLanguageFile(appDir, picked)) {
            return picked;
        }
    }
    const std::string fromLocale = LanguageForLocaleId(LocaleIdFromName(localeName));
    return HasLanguageFile(appDir, fromLocale) ? fromLocale : std::string(kLastResort);
}

}  // namespace updatedeck
