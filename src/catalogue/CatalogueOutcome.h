#pragma once

#include <string_view>
#include <vector>

#include "app/Failure.h"
#include "soap/SoapOutcome.h"

namespace updatedeck {

// What a catalogue query, load or refresh came to: the queries that brought no answer, in the
// order met, each named by its operation (`where`) with what it came to (`why`). The messages
// the user sees are shown as the queries fail; this is what the caller decides on afterwards.
struct CatalogueOutcome {
    std::vector<Failure> failures;

    bool ok() const { return failures.empty(); }
    void Add(Failure failure) { failures.push_back(std::move(failure)); }
    void Merge(const CatalogueOutcome& other);
};

// A call that failed after its attempts: the fault's text when the service sent one.
Failure FailedQuery(std::string_view operation, const SoapCallOutcome& outcome);
// A reply that says the service could not answer (its server error code).
Failure RefusedQuery(std::string_view operation, int code);

}  // namespace updatedeck
