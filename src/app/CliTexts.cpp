#include "CliTexts.h"

#include "InstalledLayout.h"
#include "LocaleLanguage.h"
#include "ProgramFolder.h"
#include "Texts.h"

namespace updatedeck {

std::string MessageLanguage(const std::string& appDir) {
    const std::string stored = ReadStoredLanguage(appDir, "");
    return stored.empty() ? LanguageForLocaleId(LocaleIdFromName(SystemLocaleName())) : stored;
}

std::string CliText(const std::string& appDir, const char* key, const std::string& detail) {
    std::string text = LoadText(LanguageFile(appDir, MessageLanguage(appDir)), "Cli", key);
    if (text.empty()) {
        text = key;
    }
    // The word is named inside the sentence where the text has its place; a language file of an
    // older release without one still gets it, after the sentence.
    const std::size_t place = text.find("{1}");
    if (place != std::string::npos) {
        return text.replace(place, 3, detail);
    }
    return detail.empty() ? text : text + ": " + detail;
}

std::string OptionErrorText(const AppOptions& options) {
    // The folder given may be the bad option itself, so texts come from the executable's own.
    const std::string textsDir = ShippedFolder(ExecutableFolder());
    switch (options.errorKind) {
        case AppOptions::Error::MissingValue:
            return CliText(textsDir, "MissingValue", options.error);
        case AppOptions::Error::AppDirNotFound:
            return CliText(textsDir, "AppDirNotFound", options.error);
        case AppOptions::Error::None:
            break;
    }
    return {};
}

}  // namespace updatedeck
