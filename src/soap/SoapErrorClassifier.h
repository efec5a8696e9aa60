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
    bool timedOut = false;  // the connection stalled longer than a time-out allows
};

// The one place where the runtime's descriptions of lookup failures and time-outs become the
// texts the failure report knows: the resolver's own messages become "Host not found", "Try
// Again", "No Recovery", "No Data" and "No Address", and a stalled connection "Timeout".
// Other texts pass unchanged. No fault record gives none.
std::optional<SoapFaultRecord> ClassifyFailure(const RuntimeFailure& failure);

}  // namespace updatedeck
