#pragma once

#include <optional>
#include <string>

#include "SoapSimCatalogue.h"

namespace updatedeck::sim {

// The `return` element of each operation for one request body, or nothing for an operation
// the simulator does not serve.
std::optional<std::string> AnswerOperation(const SoapSimCatalogue& catalogue,
                                           const std::string& operation, const std::string& body);

}  // namespace updatedeck::sim
