#include "CliTexts.h"

#include "InstalledLayout.h"
#include "LanguageChoice.h"
#include "ProgramFolder.h"
#include "TerminalSafe.h"
#include "Texts.h"

namespace updatedeck {

std::string MessageLanguage(const std::string& appDir) {
    return ResolveLanguage(appDir);
}

std::string CliText(const std::string& appDir, const char* key, const std::string& detail) {
    std::string text = LoadText(LanguageFile(appDir, MessageLanguage(appDir)), "Cli", key);
    // A message missing from the file still says which one it is.
    // The detail is mostly outside text (a service's answer, a file name); it is shown as text.
    return FillPlaceholders(text.empty() ? std::string(key) : std::move(text),
                            {TerminalSafe(detail)});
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
