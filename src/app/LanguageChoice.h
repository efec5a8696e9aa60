#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// The language every text of this start is read in, decided here and nowhere else: the one the
// user picked by hand in the login window, else the one the system locale stands for.
std::string ResolveLanguage(const std::string& appDir);

}  // namespace updatedeck
