#pragma once

#include <string>
#include <vector>

namespace updatedeck {

// A package a pass gave up on, or one it did not reach after that.
struct NotInstalledRow {
    std::string name;
    std::string version;
    int lanId = 0;       // the pass's language
    std::string reason;  // shown to the user with the list when known (localised); else empty
};

// The message of a run that missed packages: `text` ("... {1} ...") naming each package once by
// name and version, then each known reason once, a line each.
std::string NotInstalledMessage(const std::vector<NotInstalledRow>& rows, const std::string& text);

}  // namespace updatedeck
