#pragma once

#include <string>
#include <vector>

namespace updatedeck {

// A row whose chosen version has no download for a pass's language, installed in the version
// that has one.
struct VersionSwap {
    std::string name;
    std::string chosen;
    std::string installed;
    int lanId = 0;  // the pass's language
};

// The note that tells the user of each swap once, a line each, `text` ("{1}" the package,
// "{2}" the version chosen, "{3}" the one installed) filled for each; empty when there is none.
// A row swapped the same way in several passes is told once.
std::string OtherVersionsNote(const std::vector<VersionSwap>& swaps, const std::string& text);

// `message`, then `note` after a blank line where there is one.
std::string WithNote(const std::string& message, const std::string& note);

}  // namespace updatedeck
