#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// The language every text of this start is read in, decided here and nowhere else: the one the
// user picked by hand in the login window while its file is there, else the one the system
// locale stands for while its file is there, else English.
std::string ResolveLanguage(const std::string& appDir);
// The same under the given locale name ("de_DE.UTF-8") instead of the system's.
std::string ResolveLanguage(const std::string& appDir, std::string_view localeName);

}  // namespace updatedeck
