#include "CatalogueOutcome.h"

#include <string>

namespace updatedeck {

void CatalogueOutcome::Merge(const CatalogueOutcome& other) {
    failures.insert(failures.end(), other.failures.begin(), other.failures.end());
}

Failure FailedQuery(std::string_view operation, const SoapCallOutcome& outcome) {
    std::string why;
    if (outcome.unusableEndpoint) {
        why = "no http or https address in " + outcome.unusableEndpoint->key;
    } else if (outcome.fault && outcome.fault->text && !outcome.fault->text->empty()) {
        why = *outcome.fault->text;
    } else if (outcome.status != 0) {
        why = "status " + std::to_string(outcome.status);
    } else {
        why = "no result in the reply";
    }
    return {std::string(operation), why};
}

Failure RefusedQuery(std::string_view operation, int code) {
    return {std::string(operation), "code " + std::to_string(code)};
}

}  // namespace updatedeck
