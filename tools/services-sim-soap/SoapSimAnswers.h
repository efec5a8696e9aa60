#pragma once

#include <functional>
#include <optional>
#include <string>

#include "SoapSimCatalogue.h"

namespace updatedeck::sim {

using SoapSimTokens = std::function<std::optional<std::string>(const std::string& userId)>;

// The `return` element of each operation for one request body, or nothing for an operation
// the simulator does not serve. Signed requests are checked with the token `tokens` gives.
std::optional<std::string> AnswerOperation(const SoapSimCatalogue& catalogue,
                                           const SoapSimTokens& tokens,
                                           const std::string& operation, const std::string& body);

}  // namespace updatedeck::sim
