/*
 * Runs a login name past the configured wildcard patterns; the first match decides, and without
 * patterns no name is taken.
 */
#include "TakenNames.h"

#include "storage/Wildcard.h"

namespace updatedeck::sim {

bool IsTakenName(const SimOptions& options, const std::string& name) {
    for (const std::string& pattern : options.takenNames) {
        if (WildcardMatch(name, pattern)) {
            return true;
        }
    }
    return false;
}

}  // namespace updatedeck::sim
