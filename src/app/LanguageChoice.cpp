#include "LanguageChoice.h"

#include "CliTexts.h"

namespace updatedeck {

std::string ResolveLanguage(const std::string& appDir) {
    return MessageLanguage(appDir);
}

}  // namespace updatedeck
