#pragma once

#include <optional>

#include "SoapOutcome.h"

namespace updatedeck {

// What the runtime left after a failed attempt.
struct RuntimeFailure {
    int status = 0;
    bool hasFault = false;
    std::optional<std::string> code;
    std::optional<std::string> text;
    bool timedOut = false;  // the transfer ran past a time-out
};

// The one place where a time-out becomes the text the failure report knows: a connection that
// stalled, crawled or ran past its total time is "Timeout" (a host that does not resolve is
// "Host not found" already). Other texts pass unchanged. No fault record gives none.
std::optional<SoapFaultRecord> ClassifyFailure(const RuntimeFailure& failure);

}  // namespace updatedeck
