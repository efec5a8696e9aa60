#pragma once

#include <functional>

#include "SoapCallContext.h"
#include "SoapOutcome.h"

namespace updatedeck {

inline constexpr int kSoapAttempts = 5;

// One attempt: sends the request and reads the reply, returning the runtime status. Sets
// `hasResult` when the reply carried a `return` element, and copies what it needs before the
// next attempt or the end of the context releases it.
using SoapAttempt = std::function<int(SoapCallContext& context, bool& hasResult)>;

// Up to five attempts; the outcome carries the status and fault record of the last one.
SoapCallOutcome CallWithRetries(SoapCallContext& context, const SoapAttempt& attempt);

}  // namespace updatedeck
