#pragma once

#include <string>

#include "AppOptions.h"

namespace updatedeck {

// The language of terminal messages; the same as ResolveLanguage's.
std::string MessageLanguage(const std::string& appDir);

// A localised message from the "Cli" section with the detail (the offending word) in place of
// its "{1}" (FillPlaceholders; not a printf format: texts hold no "%").
std::string CliText(const std::string& appDir, const char* key, const std::string& detail = {});

// The localised message for a failed ParseAppOptions.
std::string OptionErrorText(const AppOptions& options);

}  // namespace updatedeck
