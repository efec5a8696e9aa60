#pragma once

#include <string>
#include <string_view>

#include "app/AtomicFile.h"

namespace updatedeck {

// "Version.ini" in the program folder: the version last installed from this PC, per software
// name as the list shows it.

// The list's name of a catalogue name: "TOYOTA" is shown as "TOYOTA/LEXUS", "USA FORD" as
// "FORD", every other name as it is.
std::string ShownSoftwareName(std::string_view catalogueName);

// Empty when `appDir` is empty, the file or the key is missing.
std::string ReadInstalledVersion(const std::string& appDir, std::string_view shownName);

// Records `version` under the shown name of `catalogueName`. Refused, writing nothing, for an
// empty name (it would leave a line without a key) and for text that would change the file's
// layout.
FileResult WriteInstalledVersion(const std::string& appDir, std::string_view catalogueName,
                                 std::string_view version);

}  // namespace updatedeck
